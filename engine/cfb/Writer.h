// SPDX-License-Identifier: Apache-2.0
// Writing a compound file anew from what was read, with chosen streams replaced.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/bytes/OutputFile.h"
#include "engine/cfb/Contents.h"

namespace engine::cfb {

// Lays the file out in one pass: header, allocation table, its index, directory, mini
// allocation table, mini stream, then each regular stream in directory order, every chain
// contiguous. Throws EngineError; the output's own errors propagate.
void writeContents(const Contents& contents, const std::map<std::size_t, std::string>& replaced,
                   OutputFile& out);

}  // namespace engine::cfb
