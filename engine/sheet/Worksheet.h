// SPDX-License-Identifier: Apache-2.0
// One worksheet of an open workbook, in any format: what its scan found, the
// rows and columns deleted so far, and the questions trimming asks of it.
// Formats derive from it to keep what they need for saving.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sheet/CellRef.h"
#include "engine/sheet/DeletedLines.h"
#include "engine/sheet/SheetExtent.h"

namespace engine {

class Worksheet {
  public:
    Worksheet(std::string name, SheetExtent extent);
    virtual ~Worksheet() = default;
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const std::string& name() const { return name_; }
    const SheetExtent& extent() const { return extent_; }
    const DeletedLines& deletedRows() const { return rows_; }
    const DeletedLines& deletedColumns() const { return columns_; }
    bool changed() const { return !rows_.empty() || !columns_.empty(); }

    // Every cell with content (array formula ranges included) or formatting,
    // formatted rows (row bounds only) and formatted columns (column bounds
    // only), as the sheet is now. A sheet with none of these answers A1.
    RangeRef usedRange() const;

    // Only rows below the last content row and columns right of the last
    // content column can be deleted: cells there hold nothing a formula or
    // name could read, so no reference needs rewriting. A table keeps its
    // columns, header, totals row and at least one data row, since a table
    // without them is damaged. Throws automation::Error and changes nothing
    // otherwise.
    void deleteRow(std::int64_t row) { deleteRows(row, 1); }
    void deleteColumn(std::int64_t column) { deleteColumns(column, 1); }
    // Deletes the `count` rows (columns) from `first` on in one step, as
    // deleting row `first` that often would: the rules are checked for
    // `first`, and where a table refuses one, those before it are deleted
    // and the refusal is thrown. Costs time in the tables it passes, not in
    // the rows.
    void deleteRows(std::int64_t first, std::int64_t count);
    void deleteColumns(std::int64_t first, std::int64_t count);

  private:
    void checkTablesAllowRow(std::int64_t row, std::int64_t original) const;
    void checkTablesAllowColumn(std::int64_t column, std::int64_t original) const;
    // The first table row (column) at or after `original`, or past `limit`.
    std::int64_t nextTableRow(std::int64_t original, std::int64_t limit) const;
    std::int64_t nextTableColumn(std::int64_t original, std::int64_t limit) const;

    std::string name_;
    SheetExtent extent_;
    DeletedLines rows_, columns_;
};

}  // namespace engine
