// SPDX-License-Identifier: Apache-2.0
// The row and cell level of a worksheet scan, fed in file order by a format's
// reader: checks that rows and cells come in order and inside the sheet, and
// builds the run-length row index and the content bounds of SheetExtent.
// Shared by the formats whose cells come row by row with their columns.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sheet/CellRef.h"
#include "engine/sheet/SheetExtent.h"

namespace engine {

class ExtentBuilder {
  public:
    explicit ExtentBuilder(SheetExtent& extent) : extent_(extent) {}

    // Ends the row before, if any. Throws EngineError(DamagedPart) for a row
    // at or above the one before.
    void rowStart(std::int64_t row, bool formatted);
    void rowEnd();

    // A cell of the current row. Throws EngineError(DamagedPart) outside a
    // row, beyond the last column or at or left of the cell before.
    // Inline: it runs for every cell of the sheet.
    void cell(std::int64_t column, bool content = false) {
        if (!inRow_ || column > kMaxColumns || column <= column_) {
            refuseCell(column);
        }
        column_ = column;
        if (minColumn_ == 0) {
            minColumn_ = static_cast<std::int32_t>(column);
        }
        maxColumn_ = static_cast<std::int32_t>(column);
        if (content) {
            contentColumn_ = column;
        }
    }
    // What the cells of a row come to: the columns of its first and last
    // cell and of its last cell with content (0 for none).
    struct RowCells {
        std::int32_t minColumn = 0, maxColumn = 0;
        std::int64_t contentColumn = 0;
    };
    // A row whose cells, already checked in a row read before, come to
    // `cells`: what rowStart, cell for each of them and rowEnd would do, without
    // a call per cell.
    void repeatRow(std::int64_t row, bool formatted, const RowCells& cells);

    // The current cell holds a value, formula or string after all.
    void markContent() { contentColumn_ = column_; }

    // Every cell of a shared or array formula's range shows a formula.
    void formulaRange(const RangeRef& range) { ranges_.push_back(range); }

    // Ends the last row and widens the content bounds by the formula ranges.
    void finish();

    std::int64_t lastRow() const { return row_; }
    std::int64_t lastColumn() const { return column_; }
    // The column a cell without one stands in: one right of the cell before.
    std::int64_t nextColumn() const { return column_ + 1; }

  private:
    [[noreturn]] void refuseCell(std::int64_t column) const;

    SheetExtent& extent_;
    std::int64_t row_ = 0, column_ = 0, contentColumn_ = 0;
    std::int32_t minColumn_ = 0, maxColumn_ = 0;
    bool inRow_ = false, formatted_ = false;
    std::vector<RangeRef> ranges_;
};

}  // namespace engine
