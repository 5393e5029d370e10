// The built-in names that hold plain cell addresses of one sheet (print
// area, the autofilter's range, advanced-filter criteria and extract ranges).
// A spreadsheet application shrinks these itself when it deletes rows or
// columns; left as they were, printing and filtering would cover the cells
// that moved in. Every other name and every formula stays as written: the
// deleted cells were empty, so references into them read the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CellRef.h"
#include "engine/core/DeletedLines.h"

namespace engine::ooxml {

struct SheetTrim {
    std::string name;  // the sheet's name as listed in the workbook
    const DeletedLines* rows = nullptr;
    const DeletedLines* columns = nullptr;
    RangeRef usedRange;  // after the deletions
};

// The workbook part with those names clipped to the cells each sheet keeps.
// A name lying wholly in deleted cells becomes the sheet's used range rather
// than an error value. A name whose text is not a plain list of addresses of
// one of `sheets` is left alone.
std::string clipBuiltInNames(std::string_view workbookXml, const std::vector<SheetTrim>& sheets);

}  // namespace engine::ooxml
