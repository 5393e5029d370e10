// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/Selection.h"

#include <optional>

#include "engine/sheet/RangeClip.h"

namespace engine {

ClippedSelection clipSelection(const Selection& selection, const SheetDeletions& d) {
    ClippedSelection out;
    Selection& s = out.selection;
    // The active cell is clamped, so it never goes.
    s.active = clampCell(selection.active, d);
    std::optional<std::size_t> active;
    for (std::size_t i = 0; i < selection.ranges.size(); ++i) {
        if (auto clipped = clipRange(selection.ranges[i], d)) {
            // The active range's new index is its place among the kept ranges: with ranges 0 to 2,
            // range 0 dropped and 2 active, the new index is 1.
            if (i == selection.activeRange) {
                active = s.ranges.size();
            }
            s.ranges.push_back(*clipped);
        }
    }
    out.rangesDropped = s.ranges.size() != selection.ranges.size();
    // A selection left with no range selects its active cell alone.
    if (s.ranges.empty()) {
        s.ranges.push_back(RangeRef{s.active.row, s.active.column, s.active.row, s.active.column});
    }
    // When the active range went, the first kept range becomes active.
    s.activeRange = active.value_or(0);
    return out;
}

}  // namespace engine
