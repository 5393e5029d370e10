// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/FilterColumns.h"

namespace engine {

std::optional<AutoFilterClip> AutoFilterClip::of(const RangeRef& filter, const SheetDeletions& d) {
    // The range is clipped like any other; a filter lying wholly in deleted cells yields nothing.
    const auto after = clipRange(filter, d);
    if (!after) {
        return std::nullopt;
    }
    return AutoFilterClip(filter, *after, d.columns);
}

std::optional<std::int64_t> AutoFilterClip::column(std::int64_t id) const {
    // Ids count from the filter's first column before the deletions: id 2 on a filter starting at
    // column 3 is column 5.
    const std::int64_t original = before_.column1 + id;
    if (id < 0 || original > before_.column2 || columns_->isDeleted(original)) {
        return std::nullopt;
    }
    // The column's new number minus the clipped filter's first column, so the id counts from where
    // the filter starts now.
    return columns_->toCurrent(original) - after_.column1;
}

}  // namespace engine
