// SPDX-License-Identifier: Apache-2.0
// The cell format and shared string numbers a worksheet uses (a cell's and
// a row's `s`, a column's `style`, the value of a shared-string cell), read
// and written renumbered in one streaming pass each; every other byte of the
// worksheet is copied as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/deep/SheetReferences.h"
#include "engine/opc/TagScanner.h"

namespace engine::ooxml {

// Adds what the worksheet `partName` uses to `into` (whose vectors are sized
// to the tables). Throws EngineError on malformed markup.
void readSheetReferences(opc::TagScanner::Source source, const std::string& partName,
                         SheetReferences& into);

// Streams the worksheet to `write` with its numbers mapped; a null map leaves
// that kind as written.
void writeRenumberedSheet(opc::TagScanner::Source source, const std::string& partName,
                          const std::vector<std::int64_t>* formatMap,
                          const std::vector<std::int64_t>* stringMap,
                          const std::function<void(std::string_view)>& write);

}  // namespace engine::ooxml
