// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/MergeRule.h"

namespace engine {

std::optional<RangeRef> clipMerge(const RangeRef& merge, const SheetDeletions& d) {
    const auto clipped = clipRange(merge, d);
    // A merge clipped down to one cell, such as A1:A3 with rows 2 and 3 deleted, is dropped like
    // one that vanished entirely.
    if (!clipped || (clipped->row1 == clipped->row2 && clipped->column1 == clipped->column2)) {
        return std::nullopt;
    }
    return clipped;
}

}  // namespace engine
