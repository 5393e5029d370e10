// SPDX-License-Identifier: Apache-2.0
// A1 references as worksheets write them: what is accepted, what is refused
// (so a damaged or hostile part cannot place a cell outside the sheet), and
// names written back the way they were read.
#include <gtest/gtest.h>

#include "engine/sheet/CellRef.h"

namespace engine {
namespace {

// Each pair gives a text and the column it must parse to, 0 meaning refused: letters in either
// case, XFD (16384) the last column, and no digits, empty text or the characters just outside
// 'A'-'Z' and 'a'-'z' in ASCII.
TEST(CellRef, ColumnLettersUpToXfd) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"A", 1},       {"Z", 26},      {"AA", 27}, {"AZ", 52}, {"ZZ", 702}, {"AAA", 703},
        {"XFD", 16384}, {"xfd", 16384}, {"a", 1},   {"XFE", 0}, {"ZZZ", 0},  {"AAAA", 0},
        {"", 0},        {"A1", 0},      {"@", 0},   {"[", 0},   {"`", 0},    {"{", 0},
    };
    for (const auto& [text, column] : cases) {
        EXPECT_EQ(parseColumn(text), column) << text;
        // Only texts that columnName writes back unchanged are round-tripped; other spellings are
        // checked by parsing alone.
        if (column != 0 && text == columnName(column)) {
            EXPECT_EQ(parseColumn(columnName(column)), column);
        }
    }
    // Every column of the sheet must survive naming and parsing; ASSERT stops at the first failure
    // instead of reporting thousands.
    for (std::int64_t column = 1; column <= 16384; ++column) {
        ASSERT_EQ(parseColumn(columnName(column)), column);
    }
}

TEST(CellRef, CellsInsideTheSheetOnly) {
    struct Case {
        std::string text;
        // Row and column 0 mark a text that must be refused, since rows and columns start at 1.
        std::int64_t row, column;  // 0, 0: refused
    };
    const std::vector<Case> cases = {
        {"A1", 1, 1},        {"B7", 7, 2},   {"b7", 7, 2},       {"XFD1048576", 1048576, 16384},
        {"A0000001", 1, 1},  // leading zeros, seven digits at most
        {"A00000001", 0, 0}, {"XFE1", 0, 0}, {"A1048577", 0, 0}, {"A9999999", 0, 0},
        {"A0", 0, 0},        {"A", 0, 0},    {"1", 0, 0},        {"", 0, 0},
        {"$A$1", 0, 0},      {"A$1", 0, 0},  {"A-1", 0, 0},      {"A+1", 0, 0},
        {"A 1", 0, 0},       {"A1 ", 0, 0},  {"A1B", 0, 0},      {"A1.0", 0, 0},
        {"A0x1", 0, 0},
    };
    for (const auto& c : cases) {
        const auto cell = parseCell(c.text);
        if (c.row == 0) {
            EXPECT_FALSE(cell) << c.text;
            continue;
        }
        ASSERT_TRUE(cell) << c.text;
        EXPECT_EQ(cell->row, c.row) << c.text;
        EXPECT_EQ(cell->column, c.column) << c.text;
    }
    EXPECT_EQ(cellName(1048576, 16384), "XFD1048576");
}

TEST(CellRef, RangesAndListsNormaliseOrRefuseWhole) {
    // Corners are put in order whichever way round they come: A9:C1 spans rows 1 to 9 and columns
    // A to C, so it reads A1:C9.
    EXPECT_EQ(rangeName(*parseRange("C9:A1")), "A1:C9");
    EXPECT_EQ(rangeName(*parseRange("A9:C1")), "A1:C9");
    EXPECT_EQ(rangeName(*parseRange("B2:B2")), "B2");
    EXPECT_EQ(rangeName(*parseRange("B2")), "B2");
    for (const char* bad : {"A1:", ":A1", "A1:B2:C3", "A1-B2", "A1:XFE1", "", " A1"}) {
        EXPECT_FALSE(parseRange(bad)) << bad;
    }
    // Runs of spaces separate ranges and spaces at either end are dropped. Each member is
    // normalised, and one bad member refuses the whole list. Empty text is an empty list, not a
    // refusal.
    const auto list = parseRangeList("  A1 C9:B2  D4 ");
    ASSERT_TRUE(list);
    EXPECT_EQ(rangeListName(*list), "A1 B2:C9 D4");
    ASSERT_TRUE(parseRangeList(""));
    EXPECT_TRUE(parseRangeList("")->empty());
    EXPECT_FALSE(parseRangeList("A1 nonsense B2"));
}

}  // namespace
}  // namespace engine
