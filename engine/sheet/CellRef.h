// SPDX-License-Identifier: Apache-2.0
// A1-style cell and range references as they appear in worksheet attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct CellRef {
    std::int64_t row = 0;     // 1-based
    std::int64_t column = 0;  // 1-based
};

struct RangeRef {
    std::int64_t row1 = 0, column1 = 0, row2 = 0, column2 = 0;
};

// "A" -> 1, "XFD" -> 16384; 0 when not column letters or beyond XFD.
std::int64_t parseColumn(std::string_view letters);
std::string columnName(std::int64_t column);

// Parses "B7" (no $). Empty when malformed or beyond XFD1048576.
std::optional<CellRef> parseCell(std::string_view text);
std::string cellName(std::int64_t row, std::int64_t column);

// Parses "A1" or "A1:C9" (corners in any order are normalised).
std::optional<RangeRef> parseRange(std::string_view text);
std::string rangeName(const RangeRef& range);

// Space-separated list of ranges (sqref). Empty when any item is malformed.
std::optional<std::vector<RangeRef>> parseRangeList(std::string_view text);
std::string rangeListName(const std::vector<RangeRef>& ranges);

}  // namespace engine
