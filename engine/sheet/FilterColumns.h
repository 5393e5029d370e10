// SPDX-License-Identifier: Apache-2.0
// An autofilter after the deletions: its range is clipped like any other,
// and its filter columns, numbered from the filter's first column, follow
// their column. One on a deleted column (or outside the filter) goes; one
// right of deleted columns is renumbered, or it would name another column.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/sheet/RangeClip.h"

namespace engine {

class AutoFilterClip {
  public:
    // Nothing when the whole filter lies in deleted cells.
    static std::optional<AutoFilterClip> of(const RangeRef& filter, const SheetDeletions& d);

    const RangeRef& range() const { return after_; }
    // A filter column's new number, or nothing when it goes.
    std::optional<std::int64_t> column(std::int64_t id) const;

  private:
    AutoFilterClip(const RangeRef& before, const RangeRef& after, const DeletedLines& columns)
        : before_(before), after_(after), columns_(&columns) {}

    RangeRef before_, after_;
    const DeletedLines* columns_;
};

}  // namespace engine
