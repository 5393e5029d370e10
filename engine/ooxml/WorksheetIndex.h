// SPDX-License-Identifier: Apache-2.0
// What the engine knows about a worksheet part after one streaming pass:
// a compact, run-length index of its rows (not the cells themselves), the
// content and formatting bounds, and the bytes around the cell data, which
// hold every other coordinate-carrying element and are small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MemoryBudget.h"
#include "engine/opc/Package.h"
#include "engine/opc/TagScanner.h"
#include "engine/sheet/SheetExtent.h"

namespace engine::ooxml {

struct WorksheetIndex {
    std::string head;                   // everything before the sheetData element
    std::string sheetDataStart;         // its start tag (an empty-element tag when it has no rows)
    std::string sheetDataEnd;           // its end tag
    std::string tail;                   // everything after it
    std::uint64_t sheetDataOffset = 0;  // stream offset of sheetDataStart

    std::int64_t lastRowElement = 0;  // number of the last row element

    // Rows, formatted columns (cols entries carrying a style), where the
    // content ends and the sheet's protection; tables are added by the caller.
    SheetExtent extent;
};

// Streams the worksheet part once. Throws EngineError with the reason.
WorksheetIndex scanWorksheet(const opc::Package& package, const std::string& partName);
// The same over the part's bytes from `source`; what is kept outside the
// cell data is counted in `held`.
WorksheetIndex scanWorksheet(const opc::TagScanner::Source& source, MemoryBudget& held);

}  // namespace engine::ooxml
