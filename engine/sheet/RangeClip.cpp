// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/RangeClip.h"

namespace engine {

std::optional<RangeRef> clipRange(const RangeRef& range, const SheetDeletions& d) {
    // Rows and columns are mapped separately; map yields the surviving span, renumbered.
    const auto rowSpan = d.rows.map(range.row1, range.row2);
    const auto columnSpan = d.columns.map(range.column1, range.column2);
    // When every row or every column is gone, the whole range goes.
    if (!rowSpan || !columnSpan) {
        return std::nullopt;
    }
    // RangeRef is built as row1, column1, row2, column2.
    return RangeRef{rowSpan->first, columnSpan->first, rowSpan->second, columnSpan->second};
}

std::vector<RangeRef> clipRanges(const std::vector<RangeRef>& ranges, const SheetDeletions& d) {
    std::vector<RangeRef> kept;
    // Dropped ranges leave no gap, and the rest keep their order.
    for (const RangeRef& range : ranges) {
        if (auto clipped = clipRange(range, d)) {
            kept.push_back(*clipped);
        }
    }
    return kept;
}

}  // namespace engine
