// Lists of ranges (a 32-bit count, then four 32-bit fields per range) as
// selections, conditional formatting, data validation and ignored errors
// store them, and their clipping to the rows and columns that survive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CellRef.h"

namespace engine {
class DeletedLines;
}

namespace engine::xlsb {

struct RangeList {
    std::vector<RangeRef> ranges;
    std::size_t end = 0;  // offset just past the list in its record's data
};

// Nothing when the list is malformed or runs past the data: such a record
// is passed on unchanged.
std::optional<RangeList> readRangeList(std::string_view data, std::size_t at);
std::string encodeRangeList(const std::vector<RangeRef>& ranges);

// The surviving part of a range, renumbered; nothing when it was deleted.
std::optional<RangeRef> clipRange(const RangeRef& range, const DeletedLines& rows,
                                  const DeletedLines& columns);
std::vector<RangeRef> clipRanges(const std::vector<RangeRef>& ranges, const DeletedLines& rows,
                                 const DeletedLines& columns);

}  // namespace engine::xlsb
