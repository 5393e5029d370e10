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

#include "engine/ooxml/TagScanner.h"

namespace engine::ooxml {

struct SheetReferences {
    std::vector<bool> formats;  // by cell format number, sized to the table
    std::vector<bool> strings;  // by shared string number, sized to the table
    std::uint64_t stringReferences = 0;
    // One past the highest font the sheet's text names by number (phonetic
    // settings, a cell's own rich text); kEveryFont when any may be named.
    std::int64_t fontsNamedByText = 0;
    // Why a step cannot renumber this workbook; empty when it can.
    std::string formatsNotUnderstood, stringsNotUnderstood;
};

// Adds what the worksheet `partName` uses to `into` (whose vectors are sized
// to the tables). Throws EngineError on malformed markup.
void readSheetReferences(TagScanner::Source source, const std::string& partName,
                         SheetReferences& into);

// Streams the worksheet to `write` with its numbers mapped; a null map leaves
// that kind as written.
void writeRenumberedSheet(TagScanner::Source source, const std::string& partName,
                          const std::vector<std::int64_t>* formatMap,
                          const std::vector<std::int64_t>* stringMap,
                          const std::function<void(std::string_view)>& write);

}  // namespace engine::ooxml
