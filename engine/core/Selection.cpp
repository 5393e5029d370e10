// SPDX-License-Identifier: Apache-2.0
#include "engine/core/Selection.h"

namespace engine {

// Only a change in the number of ranges marks ranges dropped; a range that comes back smaller but
// still there does not set rangesDropped.
ClippedSelection clipSelection(const Selection& selection, const SheetDeletions& d) {
    ClippedSelection out;
    Selection& s = out.selection;
    s.active = clampCell(selection.active, d);
    s.ranges = clipRanges(selection.ranges, d);
    out.rangesDropped = s.ranges.size() != selection.ranges.size();
    // A selection keeps at least one range, so when every range is gone, the clamped active cell
    // becomes a one-cell range.
    if (s.ranges.empty()) {
        s.ranges.push_back(RangeRef{s.active.row, s.active.column, s.active.row, s.active.column});
    }
    // Once any range is dropped, the old index may name a different range or none, so the first
    // range becomes the active one.
    s.activeRange =
        out.rangesDropped || selection.activeRange >= s.ranges.size() ? 0 : selection.activeRange;
    return out;
}

}  // namespace engine
