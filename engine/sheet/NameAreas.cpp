// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/NameAreas.h"

#include <optional>

namespace engine {
namespace {

// first and last are overwritten only when some line survives; on false they keep their values.
bool mapSpan(const DeletedLines& lines, std::int64_t& first, std::int64_t& last) {
    const auto kept = lines.map(first, last);
    if (!kept) {
        return false;
    }
    first = kept->first;
    last = kept->second;
    return true;
}

std::optional<NameArea> clip(NameArea a, bool clipColumns) {
    // An area spanning every row keeps its rows; otherwise its rows are clipped, and an area lying
    // only in deleted rows goes.
    if (!a.wholeColumns && !mapSpan(*a.target->rows, a.range.row1, a.range.row2)) {
        return std::nullopt;
    }
    // Columns are clipped the same way, except for an area spanning every column or when
    // clipColumns is false.
    if (clipColumns && !a.wholeRows &&
        !mapSpan(*a.target->columns, a.range.column1, a.range.column2)) {
        return std::nullopt;
    }
    return a;
}

NameArea usedRangeOf(const NameArea& first, bool clipColumns) {
    NameArea a = first;
    // The used range replaces the area, so neither whole-line flag holds any longer.
    a.wholeColumns = a.wholeRows = false;
    const RangeRef& used = first.target->usedRange;
    a.range.row1 = used.row1;
    a.range.row2 = used.row2;
    if (clipColumns) {
        a.range.column1 = used.column1;
        a.range.column2 = used.column2;
    }
    return a;
}

}  // namespace

ClippedAreas clipNameAreas(const std::vector<NameArea>& areas, bool clipColumns) {
    ClippedAreas out;
    for (const NameArea& area : areas) {
        if (auto kept = clip(area, clipColumns)) {
            out.areas.push_back(*kept);
        }
    }
    // Only the counts are compared; since kept areas stay in input order, equal counts mean
    // areas[i] came from the i-th input.
    out.allKept = out.areas.size() == areas.size();
    // An empty input stays empty; the used-range fallback applies only when there were areas and
    // none survived.
    if (out.areas.empty() && !areas.empty()) {
        out.areas.push_back(usedRangeOf(areas.front(), clipColumns));
        out.usedRange = true;
    }
    return out;
}

}  // namespace engine
