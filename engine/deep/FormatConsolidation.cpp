// SPDX-License-Identifier: Apache-2.0
#include "engine/deep/FormatConsolidation.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace engine {
namespace {

// kNoReference always passes. Otherwise the reference must lie in [0, size): with 3 fonts, 0 to 2
// pass and 3 fails.
bool within(std::int64_t reference, std::int64_t size) {
    return reference == kNoReference || (reference >= 0 && reference < size);
}

// Cell formats are checked first, then named-style formats, then each cell format's named style.
// The first reason found is the one reported.
std::string refusal(const FormatTables& t) {
    auto check = [&](const std::vector<CellFormat>& formats, const char* what) -> std::string {
        for (const CellFormat& f : formats) {
            if (!within(f.font, t.fonts) || !within(f.fill, t.fills) ||
                !within(f.border, t.borders)) {
                return std::string(what) + " refers to a font, fill or border the workbook lacks";
            }
        }
        return {};
    };
    std::string why = check(t.cellFormats, "a cell format");
    if (why.empty()) {
        why = check(t.namedStyleFormats, "a named style");
    }
    for (const CellFormat& f : t.cellFormats) {
        // The `why.empty()` test keeps an earlier reason from being overwritten, even though the
        // loop goes on.
        if (why.empty() && !within(f.namedStyle, std::int64_t(t.namedStyleFormats.size()))) {
            why = "a cell format refers to a named style the workbook lacks";
        }
    }
    return why;
}

// Identity of a format: its references and its other bytes.
std::string keyOf(const CellFormat& f) {
    // Commas keep numbers apart, so font 1 and fill 12 do not give the same key as font 11 and
    // fill 2. An example key is "2,-1,0,0," followed by rest.
    std::string key;
    for (std::int64_t r : {f.font, f.fill, f.border, f.namedStyle}) {
        key += std::to_string(r);
        key += ',';
    }
    key += f.rest;
    return key;
}

// Numbers the entries marked kept in their order; the others map to nothing.
std::vector<std::int64_t> renumber(const std::vector<bool>& kept, std::int64_t& removed) {
    // Kept {true, false, true} gives {0, kNoReference, 1} and adds 1 to `removed`. `removed` is
    // added to, never reset.
    std::vector<std::int64_t> map(kept.size(), kNoReference);
    std::int64_t next = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]) {
            map[i] = next++;
        } else {
            ++removed;
        }
    }
    return map;
}

void markReferences(const CellFormat& f, std::vector<bool>& fonts, std::vector<bool>& fills,
                    std::vector<bool>& borders) {
    if (f.font != kNoReference) {
        fonts[std::size_t(f.font)] = true;
    }
    if (f.fill != kNoReference) {
        fills[std::size_t(f.fill)] = true;
    }
    if (f.border != kNoReference) {
        borders[std::size_t(f.border)] = true;
    }
}

void keepTables(const FormatTables& t, FormatPlan& plan) {
    std::vector<bool> fonts(std::size_t(t.fonts)), fills(std::size_t(t.fills)),
        borders(std::size_t(t.borders));
    // Applications expect these at their places whatever the formats say.
    for (auto* table : {&fonts, &borders}) {
        if (!table->empty()) {
            (*table)[0] = true;
        }
    }
    // Kept in order, fonts below the held number map to themselves.
    const std::size_t held = std::size_t(std::clamp<std::int64_t>(t.fontsNamedByText, 0, t.fonts));
    std::fill(fonts.begin(), fonts.begin() + std::ptrdiff_t(held), true);
    for (std::size_t i = 0; i < fills.size() && i < 2; ++i) {
        fills[i] = true;
    }
    for (const CellFormat& f : t.namedStyleFormats) {
        markReferences(f, fonts, fills, borders);
    }
    // Only formats the plan keeps mark tables, so a font used only by removed or duplicate formats
    // goes. refusal has already checked every reference is in range.
    for (std::size_t old : plan.keptCellFormats) {
        markReferences(t.cellFormats[old], fonts, fills, borders);
    }
    plan.fontMap = renumber(fonts, plan.fontsRemoved);
    plan.fillMap = renumber(fills, plan.fillsRemoved);
    plan.borderMap = renumber(borders, plan.bordersRemoved);
}

}  // namespace

FormatPlan planFormats(const FormatTables& tables, const std::vector<bool>& used) {
    FormatPlan plan;
    plan.refused = refusal(tables);
    if (!plan.refused.empty()) {
        return plan;
    }
    const std::size_t count = tables.cellFormats.size();
    plan.cellFormatMap.assign(count, kNoReference);
    std::unordered_map<std::string, std::int64_t> seen;
    for (std::size_t i = 0; i < count; ++i) {
        // Format 0 stays even if nothing uses it, and a format past the end of `used` counts as
        // unused.
        if (i != 0 && (i >= used.size() || !used[i])) {
            ++plan.unused;
            continue;
        }
        // A new key gets the next new number. A duplicate maps to the number of the first
        // identical format: if format 2 equals format 1, the map is {0, 1, 1} and the kept list is
        // {0, 1}.
        auto [at, added] = seen.try_emplace(keyOf(tables.cellFormats[i]),
                                            std::int64_t(plan.keptCellFormats.size()));
        if (added) {
            plan.keptCellFormats.push_back(i);
        } else {
            ++plan.duplicates;
        }
        plan.cellFormatMap[i] = at->second;
    }
    // Tables are planned last, because which fonts, fills and borders stay depends on the cell
    // formats kept.
    keepTables(tables, plan);
    return plan;
}

}  // namespace engine
