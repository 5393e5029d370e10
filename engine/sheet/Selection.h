// SPDX-License-Identifier: Apache-2.0
// A selection after the deletions: its active cell moves as a place does
// (see ViewCorner), its ranges are clipped, and a selection left without a
// range selects its active cell. The index of the active range follows that
// range to its new place among those kept; when it went, the first is active.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/sheet/ViewCorner.h"

namespace engine {

struct Selection {
    CellRef active;
    std::vector<RangeRef> ranges;
    std::size_t activeRange = 0;
};

struct ClippedSelection {
    Selection selection;
    bool rangesDropped = false;  // some range went: the active range index may have moved
};

ClippedSelection clipSelection(const Selection& selection, const SheetDeletions& d);

}  // namespace engine
