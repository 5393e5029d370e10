// SPDX-License-Identifier: Apache-2.0
// The parsed formula of a built-in name that holds plain addresses, as the
// binary formats store it, read into areas, clipped (see NameAreas) and
// written back.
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

#include "engine/sheet/NameAreas.h"

namespace engine {

// How a binary format stores a 3-D reference: a sheet index of 16 bits, rows
// of `rowBytes` bytes, columns of 16 bits whose two top bits mark relative
// references.
struct ReferenceWidths {
    std::size_t rowBytes = 2;
    std::int64_t maxRows = 65536, maxColumns = 256;
};

// The sheet a reference's sheet index names; nullptr when it names no single
// trimmed sheet of this workbook.
using NameTargetOf = std::function<const NameTarget*(std::uint16_t sheetIndex)>;

// The clipped formula, or nothing when it stays as stored. A reference
// spanning every row is whole columns, one spanning every column whole rows.
// With `clipColumns` false only rows are clipped.
std::optional<std::string> clipNameFormula(std::string_view formula, const ReferenceWidths& widths,
                                           const NameTargetOf& targetOf, bool clipColumns = true);

}  // namespace engine
