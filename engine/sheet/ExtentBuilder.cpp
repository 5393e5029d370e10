// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/ExtentBuilder.h"

#include <algorithm>
#include <string>

#include "engine/core/EngineError.h"

namespace engine {

void ExtentBuilder::rowStart(std::int64_t row, bool formatted) {
    // rowEnd closes the row still open, recording its bounds and run before the state below is
    // reset; with no row open it does nothing.
    rowEnd();
    // Rows must strictly rise, and row_ starts at 0, so the first row must be at least 1; a
    // repeated row number is refused like a row above the one before.
    if (row <= row_) {
        throw EngineError(ErrorKind::DamagedPart, "rows out of order (row " + std::to_string(row) +
                                                      " after row " + std::to_string(row_) + ")");
    }
    row_ = row;
    inRow_ = true;
    column_ = 0;
    // 0 means no cell yet, so cell() takes the first column it sees as the row's minimum.
    minColumn_ = maxColumn_ = 0;
    contentColumn_ = 0;
    formatted_ = formatted;
}

void ExtentBuilder::repeatRow(std::int64_t row, bool formatted, const RowCells& cells) {
    // rowStart runs only when a row is still open or this row is not below the last one: it closes
    // the open row, or throws for an out-of-order row. Otherwise the state is set directly below.
    if (inRow_ || row <= row_) {
        rowStart(row, formatted);
    }
    row_ = row;
    inRow_ = true;
    formatted_ = formatted;
    // column_ is set to the last cell's column so that lastColumn and nextColumn answer as if each
    // cell had been fed through cell().
    column_ = cells.maxColumn;
    minColumn_ = cells.minColumn;
    maxColumn_ = cells.maxColumn;
    contentColumn_ = cells.contentColumn;
    rowEnd();
}

// Reached only after cell()'s combined test failed, so one of the three errors always applies; the
// checks run in the same order to pick the message. A column of 0 or less falls to the last case,
// because column_ is at least 0.
void ExtentBuilder::refuseCell(std::int64_t column) const {
    if (!inRow_) {
        throw EngineError(ErrorKind::DamagedPart, "a cell before the first row");
    }
    if (column > kMaxColumns) {
        throw EngineError(ErrorKind::DamagedPart,
                          "a cell beyond column XFD in row " + std::to_string(row_));
    }
    throw EngineError(ErrorKind::DamagedPart, "cells out of order in row " + std::to_string(row_));
}

void ExtentBuilder::rowEnd() {
    if (!inRow_) {
        return;
    }
    // Cleared first, so a second call, such as finish() after rowEnd(), records nothing twice.
    inRow_ = false;
    // Cells come in column order, so the last content cell is the widest.
    if (contentColumn_ > 0) {
        extent_.lastContentRow = row_;
        extent_.lastContentRowColumn = contentColumn_;
        // With >=, a later row reaching the same widest column takes over: content to column 5 in
        // rows 3 and 9 leaves lastContentColumnRow at 9.
        if (contentColumn_ >= extent_.lastContentColumn) {
            extent_.lastContentColumn = contentColumn_;
            extent_.lastContentColumnRow = row_;
        }
    }
    // A row with no cells and no row formatting adds no run, so rows missing from runs count as
    // unused.
    if (minColumn_ == 0 && !formatted_) {
        return;
    }
    auto& runs = extent_.runs;
    // The last run grows only when this row directly follows it with the same columns and
    // formatting: run 4–6 over columns 2–8 plus row 7 over columns 2–8 becomes 4–7, while row 9
    // would open a new run.
    if (!runs.empty() && runs.back().last + 1 == row_ && runs.back().minColumn == minColumn_ &&
        runs.back().maxColumn == maxColumn_ && runs.back().formatted == formatted_) {
        runs.back().last = static_cast<std::int32_t>(row_);
    } else {
        const auto row = static_cast<std::int32_t>(row_);
        runs.push_back(RowRun{row, row, minColumn_, maxColumn_, formatted_});
    }
}

void ExtentBuilder::finish() {
    rowEnd();
    // Formula ranges widen the bounds even where no cell was fed. A range lower than the last
    // content row takes over its row and column, and on the same row the wider column wins.
    // Example: last content row 10 at column 3, range B5:D12, gives row 12 at column 4.
    for (const RangeRef& a : ranges_) {
        if (a.row2 > extent_.lastContentRow) {
            extent_.lastContentRow = a.row2;
            extent_.lastContentRowColumn = a.column2;
        } else if (a.row2 == extent_.lastContentRow) {
            extent_.lastContentRowColumn = std::max(extent_.lastContentRowColumn, a.column2);
        }
        if (a.column2 > extent_.lastContentColumn) {
            extent_.lastContentColumn = a.column2;
            extent_.lastContentColumnRow = a.row2;
        } else if (a.column2 == extent_.lastContentColumn) {
            extent_.lastContentColumnRow = std::max(extent_.lastContentColumnRow, a.row2);
        }
    }
}

}  // namespace engine
