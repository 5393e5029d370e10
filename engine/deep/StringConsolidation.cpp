// SPDX-License-Identifier: Apache-2.0
#include "engine/deep/StringConsolidation.h"

#include <unordered_map>

namespace engine {

StringPlan planStrings(const std::vector<std::string_view>& entries,
                       const std::vector<bool>& used) {
    StringPlan plan;
    const std::size_t count = entries.size();
    // First entry of each text, and whether a cell shows any of its copies.
    std::unordered_map<std::string_view, std::size_t> first;
    std::vector<std::size_t> groupOf(count);
    std::vector<bool> groupUsed(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        // `try_emplace` keeps the index of the first entry with these bytes. A later identical
        // entry counts as a duplicate and joins that first entry's group.
        auto [at, added] = first.try_emplace(entries[i], i);
        plan.duplicates += added ? 0 : 1;
        groupOf[i] = at->second;
        // `used` may be shorter than `entries`, and entries past its end count as unused. A cell
        // showing any copy marks the whole group as used.
        if (i < used.size() && used[i]) {
            groupUsed[at->second] = true;
        }
    }
    std::vector<std::int64_t> groupNumber(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        if (groupOf[i] != i) {
            continue;
        }
        // Groups are numbered in order of their first entry. For example, entries A, B, A with
        // used {false, false, true} give map {0, -1, 0}, kept {0}, one duplicate and one unused.
        if (groupUsed[i]) {
            groupNumber[i] = std::int64_t(plan.kept.size());
            plan.kept.push_back(i);
        } else {
            ++plan.unused;
        }
    }
    plan.map.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        plan.map[i] = groupNumber[groupOf[i]];
    }
    return plan;
}

}  // namespace engine
