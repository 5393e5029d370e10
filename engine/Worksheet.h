// One worksheet of an open workbook: its index, the rows and columns deleted
// so far, and the questions trimming asks of it.
#pragma once

#include <cstdint>
#include <string>

#include "CellRef.h"
#include "DeletedLines.h"
#include "TablePart.h"
#include "WorksheetIndex.h"

namespace engine {

class Worksheet {
  public:
    Worksheet(std::string name, std::string partName, WorksheetIndex index,
              std::vector<TablePart> tables = {});

    const std::string& name() const { return name_; }
    const std::string& partName() const { return partName_; }
    const WorksheetIndex& index() const { return index_; }
    const std::vector<TablePart>& tables() const { return tables_; }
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
    void deleteRow(std::int64_t row);
    void deleteColumn(std::int64_t column);

  private:
    void checkTablesAllowRow(std::int64_t row, std::int64_t original) const;
    void checkTablesAllowColumn(std::int64_t column, std::int64_t original) const;

    std::string name_, partName_;
    WorksheetIndex index_;
    std::vector<TablePart> tables_;
    DeletedLines rows_, columns_;
};

}  // namespace engine
