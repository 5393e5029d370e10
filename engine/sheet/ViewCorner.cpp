// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/ViewCorner.h"

#include <algorithm>

namespace engine {

CellRef clampCell(const CellRef& cell, const SheetDeletions& d) {
    return CellRef{std::max<std::int64_t>(1, d.rows.clamp(cell.row)),
                   std::max<std::int64_t>(1, d.columns.clamp(cell.column))};
}

CellRef viewCorner(const CellRef& cell, const SheetDeletions& d, const RangeRef& used,
                   std::int64_t rowsFrozen, std::int64_t columnsFrozen) {
    const CellRef moved = clampCell(cell, d);
    // min keeps the cell inside the used range, then max moves it past the frozen lines, so the
    // frozen bound wins. Moved row 50 with used.row2 30 gives 30; row 1 with 2 rows frozen gives
    // 3.
    return CellRef{std::max(std::min(moved.row, used.row2), rowsFrozen + 1),
                   std::max(std::min(moved.column, used.column2), columnsFrozen + 1)};
}

}  // namespace engine
