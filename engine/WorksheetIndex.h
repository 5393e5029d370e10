// What the engine knows about a worksheet part after one streaming pass:
// a compact, run-length index of its rows (not the cells themselves), the
// content and formatting bounds, and the bytes around the cell data, which
// hold every other coordinate-carrying element and are small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Package;

// Consecutive rows whose cells span the same columns and that count the same
// way towards the used range.
struct RowRun {
    std::int32_t first = 0, last = 0;  // rows fit in 32 bits; a sheet may have a million runs
    std::int32_t minColumn = 0, maxColumn = 0;  // 0 when the rows have no cells
    bool formatted = false;                     // row-level formatting, height or hiding
};

struct ColumnSpan {
    std::int64_t min = 0, max = 0;
};

struct WorksheetIndex {
    std::string head;                   // everything before the sheetData element
    std::string sheetDataStart;         // its start tag (an empty-element tag when it has no rows)
    std::string sheetDataEnd;           // its end tag
    std::string tail;                   // everything after it
    std::uint64_t sheetDataOffset = 0;  // stream offset of sheetDataStart

    std::vector<RowRun> runs;
    std::vector<ColumnSpan> formattedColumns;  // cols entries carrying a style
    std::int64_t lastRowElement = 0;           // number of the last row element

    // The last row holding content and the last content column in it; the
    // last column holding content and the last row of that column.
    std::int64_t lastContentRow = 0, lastContentRowColumn = 0;
    std::int64_t lastContentColumn = 0, lastContentColumnRow = 0;

    bool rowDeletionProtected = false;
    bool columnDeletionProtected = false;
};

// Streams the worksheet part once. Throws Corrupt with the reason.
WorksheetIndex scanWorksheet(const Package& package, const std::string& partName);

}  // namespace engine
