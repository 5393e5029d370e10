// The parsed formula of a built-in name that holds plain addresses (print
// area, the autofilter's range, advanced-filter criteria and extract ranges)
// in the binary formats, clipped to the cells each sheet keeps. A spreadsheet
// application shrinks these itself when it deletes rows or columns; left as
// they were, printing and filtering would cover the cells that moved in.
//
// Only a formula made of absolute 3-D references (areas and cells) of
// trimmed sheets, alone or joined by unions, is understood; any other
// formula stays byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/CellRef.h"
#include "engine/core/DeletedLines.h"

namespace engine {

// How a binary format stores a 3-D reference: a sheet index of 16 bits, rows
// of `rowBytes` bytes, columns of 16 bits whose two top bits mark relative
// references.
struct ReferenceWidths {
    std::size_t rowBytes = 2;
    std::int64_t maxRows = 65536, maxColumns = 256;
};

// A trimmed sheet a name may point at.
struct NameTarget {
    const DeletedLines* rows = nullptr;
    const DeletedLines* columns = nullptr;
    RangeRef usedRange;  // after the deletions
};

// The sheet a reference's sheet index names; nullptr when it names no single
// trimmed sheet of this workbook.
using NameTargetOf = std::function<const NameTarget*(std::uint16_t sheetIndex)>;

// The clipped formula, or nothing when it stays as stored. A reference lying
// wholly in deleted cells goes; when none is left the formula names its
// first sheet's used range rather than an error. Whole columns keep their
// rows and whole rows their columns. With `clipColumns` false only rows are
// clipped.
std::optional<std::string> clipNameFormula(std::string_view formula, const ReferenceWidths& widths,
                                           const NameTargetOf& targetOf, bool clipColumns = true);

}  // namespace engine
