// SPDX-License-Identifier: Apache-2.0
// The built-in names that hold plain addresses (print area, the autofilter's
// range, advanced-filter criteria and extract ranges) after the deletions.
// A spreadsheet application shrinks these itself when it deletes rows or
// columns; left as they were, printing and filtering would cover the cells
// that moved in. Each format reads a name's areas from its own encoding (a
// text of addresses, or a parsed formula), clips them here and writes them
// back.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/sheet/CellRef.h"
#include "engine/sheet/DeletedLines.h"

namespace engine {

// A trimmed sheet a name may point at.
struct NameTarget {
    const DeletedLines* rows = nullptr;
    const DeletedLines* columns = nullptr;
    RangeRef usedRange;  // after the deletions
};

// One area of a name, 1-based.
struct NameArea {
    const NameTarget* target = nullptr;
    RangeRef range;
    bool wholeColumns = false;  // spans every row: its rows stay
    bool wholeRows = false;     // spans every column: its columns stay
    std::size_t source = 0;     // the caller's own index of the area it came from
};

struct ClippedAreas {
    std::vector<NameArea> areas;  // what the name holds now, in its order
    bool allKept = false;         // every area survived: areas[i] comes from the i-th
    bool usedRange = false;       // none did: areas holds the first area's sheet's used range
};

// An area lying wholly in deleted cells goes; when none is left the name
// names its first sheet's used range rather than an error. With
// `clipColumns` false only rows are clipped (and the used range keeps the
// first area's columns).
ClippedAreas clipNameAreas(const std::vector<NameArea>& areas, bool clipColumns = true);

}  // namespace engine
