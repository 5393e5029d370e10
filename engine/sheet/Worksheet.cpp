// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/Worksheet.h"

#include <algorithm>

#include "automation/Automation.h"
#include "engine/core/Limits.h"

namespace engine {

// The extent from the scan is moved in, and no row or column starts out deleted.
Worksheet::Worksheet(std::string name, SheetExtent extent)
    : name_(std::move(name)), extent_(std::move(extent)) {}

// `row` is the current number and is used only in the message; `original` is the row's number in
// the file, which is the coordinate system table refs are kept in. Only tables whose rows span
// `original` can refuse.
void Worksheet::checkTablesAllowRow(std::int64_t row, std::int64_t original) const {
    for (const TableExtent& table : extent_.tables) {
        const RangeRef& ref = table.ref;
        if (original < ref.row1 || original > ref.row2) {
            continue;
        }
        // map gives the current first and last rows left of the table's original rows, or nothing
        // when all are gone; their difference plus one is the table's rows still present.
        const auto span = rows_.map(ref.row1, ref.row2);
        const std::int64_t rowsLeft = span ? span->second - span->first + 1 : 0;
        const bool header = original < ref.row1 + table.headerRows;
        const bool totals = original > ref.row2 - table.totalsRows;
        // The last test refuses when one more deletion would leave fewer rows than header, totals
        // and one data row. A table on rows 10 to 14 with one header and one totals row has 5
        // rows, so two deletions pass and the third, with 3 rows left, throws because 2 < 3.
        if (header || totals || rowsLeft - 1 < table.headerRows + table.totalsRows + 1) {
            throw automation::DeletionRefused(
                automation::DeletionRefused::Cause::Table,
                "Cannot delete row " + std::to_string(row) + " of worksheet \"" + name_ + "\"",
                "it holds the header, totals or last data row of table \"" + table.name + "\"");
        }
    }
}

// Any table that covers the column refuses, so no column of a table is ever deleted; the message
// names the column by its current number.
void Worksheet::checkTablesAllowColumn(std::int64_t column, std::int64_t original) const {
    for (const TableExtent& table : extent_.tables) {
        if (original >= table.ref.column1 && original <= table.ref.column2) {
            throw automation::DeletionRefused(
                automation::DeletionRefused::Cause::Table,
                "Cannot delete column " + columnName(column) + " of worksheet \"" + name_ + "\"",
                "it is a column of table \"" + table.name + "\"");
        }
    }
}

RangeRef Worksheet::usedRange() const {
    // Zero marks a bound not found yet; rows and columns are 1-based, so a real bound is never
    // zero.
    std::int64_t row1 = 0, row2 = 0, column1 = 0, column2 = 0;
    // Maps an original column span to the current columns left in it and widens the column bounds;
    // a span that is wholly deleted changes nothing.
    auto widenColumns = [&](std::int64_t first, std::int64_t last) {
        if (const auto span = columns_.map(first, last)) {
            column1 = column1 == 0 ? span->first : std::min(column1, span->first);
            column2 = std::max(column2, span->second);
        }
    };
    // Each run is a span of original rows whose current rows set the row bounds; its columns count
    // only when minColumn is positive, so formatted rows without cells set rows alone.
    for (const RowRun& run : extent_.runs) {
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
    // Formatted columns widen the column bounds only, never the rows.
    for (const ColumnSpan& span : extent_.formattedColumns) {
        widenColumns(span.min, span.max);
    }
    // Content never moves, and an array formula's range is content even where
    // the file stores no cell for it.
    if (row1 != 0) {
        row2 = std::max(row2, extent_.lastContentRow);
    }
    if (column1 != 0) {
        column2 = std::max(column2, extent_.lastContentColumn);
    }
    // An empty sheet, or one whose used rows or columns were all deleted, falls back to row 1 and
    // column 1, that is A1.
    if (row1 == 0) {
        row1 = row2 = 1;
    }
    if (column1 == 0) {
        column1 = column2 = 1;
    }
    return RangeRef{row1, column1, row2, column2};
}

// A table that starts before `original` but reaches it answers `original` itself; one that starts
// later answers its first row; tables ending above `original` are ignored. With tables on rows 5-8
// and 20-30, original 9 gives 20 and original 6 gives 6.
std::int64_t Worksheet::nextTableRow(std::int64_t original, std::int64_t limit) const {
    std::int64_t next = limit + 1;
    for (const TableExtent& table : extent_.tables) {
        if (table.ref.row2 >= original) {
            next = std::min(next, std::max(table.ref.row1, original));
        }
    }
    return next;
}

// The same search over the tables' columns.
std::int64_t Worksheet::nextTableColumn(std::int64_t original, std::int64_t limit) const {
    std::int64_t next = limit + 1;
    for (const TableExtent& table : extent_.tables) {
        if (table.ref.column2 >= original) {
            next = std::min(next, std::max(table.ref.column1, original));
        }
    }
    return next;
}

void Worksheet::deleteRows(std::int64_t first, std::int64_t count) {
    // Bounds are checked first, then the content rule, then protection, so a row out of range
    // reports that even on a protected sheet.
    if (first < 1 || first > extent_.maxRows || count < 1) {
        throw automation::Error("Cannot delete row " + std::to_string(first) + " of worksheet \"" +
                                name_ + "\": there is no such row");
    }
    if (first <= extent_.lastContentRow) {
        throw automation::Error("Cannot delete row " + std::to_string(first) + " of worksheet \"" +
                                name_ + "\": only rows below the last row holding content (row " +
                                std::to_string(extent_.lastContentRow) + ") can be deleted");
    }
    if (extent_.rowDeletionProtected) {
        throw automation::DeletionRefused(
            automation::DeletionRefused::Cause::Protected,
            "Cannot delete row " + std::to_string(first) + " of worksheet \"" + name_ + "\"",
            "the worksheet is protected against deleting rows");
    }
    // Rows past the sheet's last were never there: deleting one changes
    // nothing. Every deleted row lies before the sheet's end, so without a
    // table the rows there are known without a search.
    if (extent_.tables.empty()) {
        // The sheet's current last row is maxRows less the rows deleted so far, and `there` counts
        // the current rows from `first` to it. With maxRows 65536, 10 rows deleted and first
        // 65520, `there` is 7, so a count of 100 deletes 7.
        const std::int64_t there = extent_.maxRows - rows_.count() - first + 1;
        if (std::min(count, there) > 0) {
            rows_.removeCurrent(first, std::min(count, there));
        }
        return;
    }
    while (count > 0) {
        // `first` stays fixed across the loop: once rows go, the following ones move up into it,
        // so each pass looks up which file row now sits at `first`.
        const std::int64_t original = rows_.toOriginal(first);
        // Past the file's last row nothing remains to delete; the rows removed in earlier passes
        // stay removed.
        if (original > extent_.maxRows) {
            return;
        }
        const std::int64_t tableRow = nextTableRow(original, extent_.maxRows);
        if (tableRow == original) {
            // A table row goes one at a time, and only after the tables agree; if one refuses, the
            // rows removed in earlier passes stay removed.
            checkTablesAllowRow(first, original);
            rows_.remove(original);
            --count;
            continue;
        }
        // The rows kept before the next table (or the sheet's end) go at once.
        const auto span = rows_.map(original, tableRow - 1);
        // `first` maps to `original`, which is not deleted, so span is present; the current rows
        // up to the one before the next table are outside every table and go together.
        const std::int64_t taken = std::min(count, span->second - span->first + 1);
        rows_.removeCurrent(first, taken);
        count -= taken;
    }
}

void Worksheet::deleteColumns(std::int64_t first, std::int64_t count) {
    if (first < 1 || first > extent_.maxColumns || count < 1) {
        throw automation::Error("Cannot delete column " + std::to_string(first) +
                                " of worksheet \"" + name_ + "\": there is no such column");
    }
    if (first <= extent_.lastContentColumn) {
        throw automation::Error(
            "Cannot delete column " + columnName(first) + " of worksheet \"" + name_ +
            "\": only columns right of the last column holding content (column " +
            columnName(extent_.lastContentColumn) + ") can be deleted");
    }
    if (extent_.columnDeletionProtected) {
        throw automation::DeletionRefused(
            automation::DeletionRefused::Cause::Protected,
            "Cannot delete column " + columnName(first) + " of worksheet \"" + name_ + "\"",
            "the worksheet is protected against deleting columns");
    }
    if (extent_.tables.empty()) {
        // The same count as for rows: the current columns from `first` to the sheet's current last
        // column.
        const std::int64_t there = extent_.maxColumns - columns_.count() - first + 1;
        if (std::min(count, there) > 0) {
            columns_.removeCurrent(first, std::min(count, there));
        }
        return;
    }
    while (count > 0) {
        const std::int64_t original = columns_.toOriginal(first);
        if (original > extent_.maxColumns) {
            return;
        }
        const std::int64_t tableColumn = nextTableColumn(original, extent_.maxColumns);
        if (tableColumn == original) {
            // A table keeps every column it has: this throws.
            checkTablesAllowColumn(first, original);
        }
        // Reached only when no table covers `original`: the columns up to the next table go
        // together, as rows do.
        const auto span = columns_.map(original, tableColumn - 1);
        const std::int64_t taken = std::min(count, span->second - span->first + 1);
        columns_.removeCurrent(first, taken);
        count -= taken;
    }
}

}  // namespace engine
