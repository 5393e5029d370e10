// SPDX-License-Identifier: Apache-2.0
// The cell format and shared string numbers a binary worksheet uses (every
// cell's style, a row's and a column's format, a shared-string cell's
// entry), read and written renumbered in one streaming pass each. Numbers
// have fixed widths, so every record keeps its size and the sheet its
// offsets; every other byte is copied as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/deep/SheetReferences.h"

namespace engine::xlsb {

using ByteSource = std::function<std::size_t(char* buffer, std::size_t n)>;

// Adds what the worksheet `partName` uses to `into` (whose vectors are sized
// to the tables). Throws EngineError (DamagedPart) for a record cut short or
// too short for its numbers.
void readSheetReferences(ByteSource source, const std::string& partName, SheetReferences& into);

// Streams the worksheet to `write` with its numbers mapped; a null map leaves
// that kind as written.
void writeRenumberedSheet(ByteSource source, const std::string& partName,
                          const std::vector<std::int64_t>* formatMap,
                          const std::vector<std::int64_t>* stringMap,
                          const std::function<void(std::string_view)>& write);

}  // namespace engine::xlsb
