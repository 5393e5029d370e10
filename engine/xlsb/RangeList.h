// SPDX-License-Identifier: Apache-2.0
// Lists of ranges (a 32-bit count, then four 32-bit fields per range) as
// selections, conditional formatting, data validation and ignored errors
// store them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/CellRef.h"

namespace engine::xlsb {

struct RangeList {
    std::vector<RangeRef> ranges;
    std::size_t end = 0;  // offset just past the list in its record's data
};

// Nothing when the list is malformed or runs past the data: such a record
// is passed on unchanged.
std::optional<RangeList> readRangeList(std::string_view data, std::size_t at);
std::string encodeRangeList(const std::vector<RangeRef>& ranges);

}  // namespace engine::xlsb
