// SPDX-License-Identifier: Apache-2.0
// The temporary files that hold a workbook's new parts until the package is
// written: anonymous (gone however the program ends), closed by their owner
// or by libzip once it has taken one.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace engine::opc {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) {
            std::fclose(f);
        }
    }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

// Throws EngineError(WriteFailed) when none can be made.
TempFile temporaryFile();

// Appends bytes; throws EngineError(WriteFailed) naming the system's reason.
// Package::write flushes and checks what is still buffered.
void writeAll(std::FILE* file, std::string_view bytes);

// A temporary file holding `bytes`.
TempFile temporaryFileWith(std::string_view bytes);

}  // namespace engine::opc
