// SPDX-License-Identifier: Apache-2.0
// The fields of row, cell and range records the engine reads and rewrites.
// Rows and columns are stored 0-based; these give and take 1-based numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sheet/CellRef.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {

// Inline: the scans ask these of every record of a sheet.
constexpr bool isCell(std::uint32_t type) {
    return (type >= rt::CellBlank && type <= rt::ShortIsst) || type == rt::CellRString;
}
// Short cells carry no column: they stand one right of the cell before them.
constexpr bool isShortCell(std::uint32_t type) {
    return type >= rt::ShortBlank && type <= rt::ShortIsst;
}
// Blank cells carry a format and nothing else.
constexpr bool isBlankCell(std::uint32_t type) {
    return type == rt::CellBlank || type == rt::ShortBlank;
}
// The full cell record a short one stands for (same data after the column).
constexpr std::uint32_t fullCellType(std::uint32_t shortType) {
    return shortType - rt::ShortBlank + rt::CellBlank;
}

// The column of a full cell record. Throws EngineError (DamagedPart).
std::int64_t cellColumn(std::string_view data);

struct RowHeader {
    std::int64_t row = 0;
    bool formatted = false;  // row-level format, custom height or hidden
};
// Throws EngineError (DamagedPart) for a short record or a row past the sheet.
RowHeader readRowHeader(std::string_view data);

// A range of four 32-bit fields (first row, last row, first column, last
// column). readRange throws EngineError (DamagedPart) when it is malformed;
// tryRange answers nothing instead, for records the engine only passes on.
RangeRef readRange(std::string_view data, std::size_t at);
std::optional<RangeRef> tryRange(std::string_view data, std::size_t at);
void writeRange(std::string& data, std::size_t at, const RangeRef& range);

}  // namespace engine::xlsb
