// SPDX-License-Identifier: Apache-2.0
// A real file on disk with no name, for tests that plant faults at the system
// calls (FaultySave) and need a writer that meets them: it is gone once closed.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/bytes/DiskFile.h"

namespace tess::test {

inline engine::DiskFile scratchFile() {
    std::string name = (std::filesystem::temp_directory_path() / "tess-scratch-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    ::unlink(name.c_str());
    return engine::DiskFile(fd);
}

}  // namespace tess::test
