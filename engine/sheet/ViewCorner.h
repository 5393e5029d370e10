// SPDX-License-Identifier: Apache-2.0
// Cells that say where the user was: the active cell, a view's top-left cell
// and a pane's. They point at a place rather than at content, so a cell in
// deleted lines moves to the last line kept before it instead of going.
#pragma once

#include <cstdint>

#include "engine/sheet/RangeClip.h"

namespace engine {

// The cell that was at `cell` (1-based): the last surviving row and column
// at or before it, the first when none survives before it.
CellRef clampCell(const CellRef& cell, const SheetDeletions& d);

// A view's or pane's top-left cell: clamped, then kept inside the saved used
// range so the workbook does not open on a blank area. A frozen pane's
// scrolling part starts right after its split (`rowsFrozen` rows and
// `columnsFrozen` columns, which are kept): a top-left cell inside the frozen
// part makes the application show the frozen lines twice or refuse the view.
// A split that is not frozen puts no bound on the cell (pass 0).
CellRef viewCorner(const CellRef& cell, const SheetDeletions& d, const RangeRef& used,
                   std::int64_t rowsFrozen = 0, std::int64_t columnsFrozen = 0);

}  // namespace engine
