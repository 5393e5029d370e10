// SPDX-License-Identifier: Apache-2.0
// Where a range lies once rows and columns were deleted: the part of it that
// survives, renumbered. Every record or element that carries ranges (merges,
// conditional formatting, validations, selections, filters, tables...) is
// clipped through here, whatever its format.
#pragma once

#include <optional>
#include <vector>

#include "engine/sheet/CellRef.h"
#include "engine/sheet/DeletedLines.h"

namespace engine {

// The lines deleted from one worksheet.
struct SheetDeletions {
    const DeletedLines& rows;
    const DeletedLines& columns;
};

// The surviving part of a 1-based range, renumbered; nothing when every row
// or every column of it was deleted.
std::optional<RangeRef> clipRange(const RangeRef& range, const SheetDeletions& d);
// The surviving ranges of a list, in their order.
std::vector<RangeRef> clipRanges(const std::vector<RangeRef>& ranges, const SheetDeletions& d);

}  // namespace engine
