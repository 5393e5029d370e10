// SPDX-License-Identifier: Apache-2.0
// What a format's scan of one worksheet tells the core: which rows and
// columns are used and how, where the content ends, and what must not be
// deleted. Kept compact (runs of rows, not cells) so that a sheet of a
// million formatted rows costs little memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Limits.h"
#include "engine/sheet/CellRef.h"

namespace engine {

// Consecutive rows whose cells span the same columns and that count the same
// way towards the used range.
struct RowRun {
    std::int32_t first = 0, last = 0;  // rows fit in 32 bits; a sheet may have a million runs
    std::int32_t minColumn = 0, maxColumn = 0;  // 0 when the rows have no cells
    bool formatted = false;                     // row-level formatting, height or hiding
};

// Columns carrying a format of their own: they widen the column bounds only.
struct ColumnSpan {
    std::int64_t min = 0, max = 0;
};

// A table (list) of the sheet: its columns, header, totals and last data row
// must survive, or the table is damaged.
struct TableExtent {
    std::string name;
    RangeRef ref;
    int headerRows = 1;
    int totalsRows = 0;
};

struct SheetExtent {
    std::vector<RowRun> runs;  // in row order
    std::vector<ColumnSpan> formattedColumns;

    // The last row holding content and the last content column in it; the
    // last column holding content and the last row of that column.
    std::int64_t lastContentRow = 0, lastContentRowColumn = 0;
    std::int64_t lastContentColumn = 0, lastContentColumnRow = 0;

    bool rowDeletionProtected = false;
    bool columnDeletionProtected = false;
    std::vector<TableExtent> tables;

    // The format's sheet size.
    std::int64_t maxRows = kMaxRows, maxColumns = kMaxColumns;
};

}  // namespace engine
