// SPDX-License-Identifier: Apache-2.0
// Which cell formats, fonts, fills, borders and shared strings the deep step
// keeps, and where each goes.
#include <gtest/gtest.h>

#include "engine/deep/FormatConsolidation.h"
#include "engine/deep/StringConsolidation.h"

namespace {

using engine::CellFormat;
using engine::kNoReference;

CellFormat format(std::int64_t font, std::int64_t fill, std::int64_t border,
                  std::string rest = {}) {
    return CellFormat{font, fill, border, 0, std::move(rest)};
}

engine::FormatTables tables() {
    engine::FormatTables t;
    t.fonts = 5;
    t.fills = 4;
    t.borders = 3;
    t.namedStyleFormats = {format(0, 0, 0), format(4, 0, 0)};  // a named style's own font
    t.cellFormats = {
        format(1, 2, 1),                     // 0: the default, unused here
        format(2, 0, 0),                     // 1: unused
        format(3, 3, 2, "numFmtId=\"14\""),  // 2: used
        format(3, 3, 2, "numFmtId=\"14\""),  // 3: used, the same as 2
        format(3, 3, 2, "numFmtId=\"10\""),  // 4: used, differs from 2 in its other bytes
    };
    return t;
}

TEST(FormatConsolidation, KeepsTheDefaultMergesDuplicatesAndDropsWhatNothingKeptNames) {
    const auto plan = engine::planFormats(tables(), {false, false, true, true, true});
    ASSERT_TRUE(plan.refused.empty());
    EXPECT_EQ(plan.cellFormatMap, (std::vector<std::int64_t>{0, kNoReference, 1, 1, 2}));
    EXPECT_EQ(plan.keptCellFormats, (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(plan.unused, 1);
    EXPECT_EQ(plan.duplicates, 1);
    // Font 2 only the unused format named; font 4 a named style keeps.
    EXPECT_EQ(plan.fontMap, (std::vector<std::int64_t>{0, 1, kNoReference, 2, 3}));
    // Fills 0 and 1 stay whatever names them.
    EXPECT_EQ(plan.fillMap, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(plan.borderMap, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(plan.fontsRemoved, 1);
    EXPECT_TRUE(plan.changes());

    // Text naming fonts by number keeps each where it is.
    auto t = tables();
    t.fontsNamedByText = engine::kEveryFont;
    const auto kept = engine::planFormats(t, {false, false, true, true, true});
    EXPECT_EQ(kept.fontMap, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(kept.fontsRemoved, 0);
    EXPECT_EQ(kept.cellFormatMap, plan.cellFormatMap);

    // Text naming fonts below 3 holds those in place; fonts past them still
    // go, and a number past the table holds every font without reading past it.
    t.fontsNamedByText = 0;
    EXPECT_EQ(engine::planFormats(t, {true}).fontMap,
              (std::vector<std::int64_t>{0, 1, kNoReference, kNoReference, 2}));
    t.fontsNamedByText = 3;
    EXPECT_EQ(engine::planFormats(t, {true}).fontMap,
              (std::vector<std::int64_t>{0, 1, 2, kNoReference, 3}));
    t.fontsNamedByText = 40;
    EXPECT_EQ(engine::planFormats(t, {true}).fontsRemoved, 0);
}

TEST(FormatConsolidation, ChangesNothingWhenEveryFormatIsUsedAndRefusesBrokenReferences) {
    auto t = tables();
    t.cellFormats.pop_back();
    t.cellFormats.pop_back();
    t.cellFormats[1] = format(2, 2, 0);
    EXPECT_FALSE(engine::planFormats(t, {true, true, true}).changes());

    t.cellFormats[1].font = 5;  // past the fonts
    EXPECT_FALSE(engine::planFormats(t, {true, true, true}).refused.empty());
    t = tables();
    t.namedStyleFormats[1].border = 3;
    EXPECT_FALSE(engine::planFormats(t, {true}).refused.empty());
    t = tables();
    t.cellFormats[2].namedStyle = 2;  // past the named styles
    EXPECT_FALSE(engine::planFormats(t, {true}).refused.empty());
}

TEST(StringConsolidation, MergesCopiesKeepsFirstPlacesAndDropsTextsNoCellShows) {
    const std::vector<std::string_view> entries = {"<si><t>a</t></si>", "<si><t>b</t></si>",
                                                   "<si><t>a</t></si>", "<si><t>c</t></si>",
                                                   "<si><t>c</t></si>", "<si><t>d</t></si>"};
    // a shown only through its copy, b and one c not at all, d shown.
    const auto plan = engine::planStrings(entries, {false, false, true, false, true, true});
    EXPECT_EQ(plan.map, (std::vector<std::int64_t>{0, -1, 0, 1, 1, 2}));
    EXPECT_EQ(plan.kept, (std::vector<std::size_t>{0, 3, 5}));
    EXPECT_EQ(plan.duplicates, 2);
    EXPECT_EQ(plan.unused, 1);
    EXPECT_FALSE(engine::planStrings({"<si/>"}, {true}).changes());
}

}  // namespace
