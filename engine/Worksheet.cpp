/*
 * Works out a worksheet's used range from the row runs and formatted columns in its index, as seen
 * through the rows and columns deleted since. It also deletes single rows or columns that lie past
 * the last content. Each deletion checks the bounds, then the content, then the protection, and
 * throws automation::Error before anything changes. It then records the line in rows_ or columns_,
 * which usedRange and later deletions read back.
 */
#include "Worksheet.h"

#include <algorithm>

#include "Automation.h"
#include "Limits.h"

namespace engine {

Worksheet::Worksheet(std::string name, std::string partName, WorksheetIndex index)
    : name_(std::move(name)), partName_(std::move(partName)), index_(std::move(index)) {}

RangeRef Worksheet::usedRange() const {
    // Zero means nothing found yet, because coordinates start at 1, so the first span found
    // replaces the zero instead of being compared with it.
    std::int64_t row1 = 0, row2 = 0, column1 = 0, column2 = 0;
    auto widenColumns = [&](std::int64_t first, std::int64_t last) {
        // When map yields no span, these columns widen nothing.
        if (const auto span = columns_.map(first, last)) {
            column1 = column1 == 0 ? span->first : std::min(column1, span->first);
            column2 = std::max(column2, span->second);
        }
    };
    // Every run that maps adds its rows, formatted or not, but only runs with cells widen the
    // columns. For example, with nothing deleted, rows 3 to 5 with cells in columns 2 to 4 plus an
    // empty formatted row 10 give rows 3 to 10 and columns 2 to 4.
    for (const RowRun& run : index_.runs) {
        const auto span = rows_.map(run.first, run.last);
        if (!span) {
            continue;
        }
        if (run.minColumn > 0) {
            widenColumns(run.minColumn, run.maxColumn);
        }
        row1 = row1 == 0 ? span->first : std::min(row1, span->first);
        row2 = std::max(row2, span->second);
    }
    // Formatted columns widen only the column bounds, never the rows.
    for (const ColumnSpan& span : index_.formattedColumns) {
        widenColumns(span.min, span.max);
    }
    // With no row found the rows fall back to 1, and the columns do the same below. So an empty
    // sheet answers A1, and a sheet with only formatted columns answers row 1 of those columns.
    if (row1 == 0) {
        row1 = row2 = 1;
    }
    if (column1 == 0) {
        column1 = column2 = 1;
    }
    return RangeRef{row1, column1, row2, column2};
}

void Worksheet::deleteRow(std::int64_t row) {
    // The checks run in this order, so a row out of range is reported as missing before content or
    // protection is looked at.
    if (row < 1 || row > kMaxRows) {
        throw automation::Error("Cannot delete row " + std::to_string(row) + " of worksheet \"" +
                                name_ + "\": there is no such row");
    }
    if (row <= index_.lastContentRow) {
        throw automation::Error("Cannot delete row " + std::to_string(row) + " of worksheet \"" +
                                name_ + "\": only rows below the last row holding content (row " +
                                std::to_string(index_.lastContentRow) + ") can be deleted");
    }
    if (index_.rowDeletionProtected) {
        throw automation::Error("Cannot delete row " + std::to_string(row) + " of worksheet \"" +
                                name_ + "\": the worksheet is protected against deleting rows");
    }
    // The row is numbered as the sheet is now; toOriginal turns it into the numbering before any
    // deletion, which is what rows_ records. A result past kMaxRows is not recorded.
    const std::int64_t original = rows_.toOriginal(row);
    if (original <= kMaxRows) {
        rows_.remove(original);
    }
}

void Worksheet::deleteColumn(std::int64_t column) {
    if (column < 1 || column > kMaxColumns) {
        throw automation::Error("Cannot delete column " + std::to_string(column) +
                                " of worksheet \"" + name_ + "\": there is no such column");
    }
    if (column <= index_.lastContentColumn) {
        // This message names the column by its letters, while the range error above uses the
        // number, since that number may be no column at all.
        throw automation::Error(
            "Cannot delete column " + columnName(column) + " of worksheet \"" + name_ +
            "\": only columns right of the last column holding content (column " +
            columnName(index_.lastContentColumn) + ") can be deleted");
    }
    if (index_.columnDeletionProtected) {
        throw automation::Error("Cannot delete column " + columnName(column) + " of worksheet \"" +
                                name_ + "\": the worksheet is protected against deleting columns");
    }
    // As for rows, the column is converted to the original numbering and recorded only if it lies
    // within kMaxColumns.
    const std::int64_t original = columns_.toOriginal(column);
    if (original <= kMaxColumns) {
        columns_.remove(original);
    }
}

}  // namespace engine
