// SPDX-License-Identifier: Apache-2.0
// One table per geometry rule. Each case is run through every format's own
// encoding (an element of a worksheet part, a BIFF record, a binary record),
// so a format that decoded or encoded a rule's input differently would fail
// the same case the others pass; cases whose encodings differ (whole columns
// and rows reach 65,536 rows and 256 columns in .xls) name their format.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/sheet/CellRef.h"
#include "engine/sheet/FilterColumns.h"
#include "engine/sheet/NameAreas.h"
#include "tests/engine/sheet/GeometryFormats.h"

using engine::CellRef;
using engine::DeletedLines;
using engine::RangeRef;
using tess::test::Format;

namespace {

// Every test loops over these three formats; a case with a format in `only` runs in that format
// alone.
constexpr Format kAll[] = {Format::Xlsx, Format::Xls, Format::Xlsb};

// Rows `fromRow` on and columns `fromColumn` on deleted, as a trim does, and
// optionally a run of rows inside the kept ones.
struct Cut {
    // The defaults delete rows 11 on and columns 6 (F) on, so the kept cells are A1:E10; for
    // example, "A5:B20" clips to "A5:B10" and "D1:H2" clips to "D1:E2".
    std::int64_t fromRow = 11, fromColumn = 6;
    // With gapFirst 0 and gapLast -1 the gap loop in build runs zero times; Cut{11, 6, 3, 4} also
    // deletes rows 3 and 4, so later rows move up by two.
    std::int64_t gapFirst = 0, gapLast = -1;
};

// Holds the rows and columns one cut deletes; deletions() pairs them into the SheetDeletions that
// the tess::test helpers and AutoFilterClip::of take.
struct Trimmed {
    DeletedLines rows, columns;
    engine::SheetDeletions deletions() const { return {rows, columns}; }
};

// Marks every line from the cut to the format's last line as deleted, so a range written to the
// sheet's end falls wholly in deleted lines. In .xls that end is row 65,536 and column 256 (IV);
// in the other formats it is row 1,048,576 and column 16,384 (XFD).
Trimmed build(Format format, const Cut& cut) {
    const bool xls = format == Format::Xls;
    Trimmed t;
    for (std::int64_t r = cut.gapFirst; r <= cut.gapLast; ++r) {
        t.rows.remove(r);
    }
    // The bound is inclusive, so the sheet's very last row is removed too; "A1:B65536" in .xls
    // therefore has nothing left past row 10.
    for (std::int64_t r = cut.fromRow; r <= (xls ? 65536 : 1048576); ++r) {
        t.rows.remove(r);
    }
    for (std::int64_t c = cut.fromColumn; c <= (xls ? 256 : 16384); ++c) {
        t.columns.remove(c);
    }
    return t;
}

// Built once per format and cut: a sheet's million rows take a while to delete.
const Trimmed& trim(Format format, const Cut& cut) {
    // The key holds the format and all four Cut fields, so cuts that differ only in their gap get
    // separate entries.
    static std::map<std::tuple<Format, std::int64_t, std::int64_t, std::int64_t, std::int64_t>,
                    std::unique_ptr<Trimmed>>
        built;
    // operator[] inserts a null pointer on the first lookup of a key; the check below then builds
    // that entry once, and later lookups return the same object.
    auto& t = built[{format, cut.fromRow, cut.fromColumn, cut.gapFirst, cut.gapLast}];
    if (!t) {
        t = std::make_unique<Trimmed>(build(format, cut));
    }
    return *t;
}

// A case with no format applies to every format; one that names a format applies only to that
// format.
bool applies(std::optional<Format> only, Format format) {
    return !only || *only == format;
}

// parseRange's result is dereferenced unchecked, so every text passed in must be a valid range.
std::vector<RangeRef> list(std::initializer_list<const char*> texts) {
    std::vector<RangeRef> ranges;
    for (const char* text : texts) {
        ranges.push_back(*engine::parseRange(text));
    }
    return ranges;
}

// Turns a dropped list into "(gone)" so a missing result and an expected nullopt compare equal as
// text, and failures print readable ranges.
std::string describe(const std::optional<std::vector<RangeRef>>& ranges) {
    return ranges ? engine::rangeListName(*ranges) : "(gone)";
}

}  // namespace

// In "rows deleted inside", A2:A6 loses rows 3 and 4; rows 2, 5 and 6 remain and renumber to 2, 3
// and 4, giving A2:A4.
TEST(SheetGeometry, RangesKeepTheirSurvivingCells) {
    struct Case {
        const char* what;
        std::optional<Format> only;
        std::vector<RangeRef> in;
        std::optional<std::vector<RangeRef>> out;
        Cut cut = {};
    };
    const Case cases[] = {
        {"inside the kept cells", {}, list({"B2:C3"}), list({"B2:C3"})},
        {"straddling the row cut", {}, list({"A5:B20"}), list({"A5:B10"})},
        {"straddling the column cut", {}, list({"D1:H2"}), list({"D1:E2"})},
        {"wholly in deleted rows", {}, list({"A12:B14"}), std::nullopt},
        {"wholly in deleted columns", {}, list({"G1:H2"}), std::nullopt},
        {"only the deleted ones of a list go",
         {},
         list({"A1:A2", "G1:G2", "B12:B13", "C3"}),
         list({"A1:A2", "C3"})},
        {"rows deleted inside", {}, list({"A2:A6"}), list({"A2:A4"}), Cut{11, 6, 3, 4}},
        {"whole columns (.xls)", Format::Xls, list({"A1:B65536"}), list({"A1:B10"})},
        {"whole columns", Format::Xlsx, list({"A1:B1048576"}), list({"A1:B10"})},
        {"whole columns", Format::Xlsb, list({"A1:B1048576"}), list({"A1:B10"})},
        {"whole rows (.xls)", Format::Xls, list({"A1:IV2"}), list({"A1:E2"})},
        {"whole rows", Format::Xlsx, list({"A1:XFD2"}), list({"A1:E2"})},
        {"whole rows", Format::Xlsb, list({"A1:XFD2"}), list({"A1:E2"})},
    };
    for (const Case& c : cases) {
        for (Format format : kAll) {
            if (!applies(c.only, format)) {
                continue;
            }
            // Each case reads the cached trim for its own format and cut, so the million-row
            // deletion is built once per pair, not once per case.
            const Trimmed& t = trim(format, c.cut);
            EXPECT_EQ(describe(tess::test::clipList(format, c.in, t.deletions())), describe(c.out))
                << c.what << " in " << tess::test::formatName(format);
        }
    }
}

// A merge clipped down to a single cell is expected to go: "A10:A12" keeps only A10 and "E5:G5"
// keeps only E5, while "A10:B12" keeps two cells, A10:B10.
TEST(SheetGeometry, AMergeLeftWithOneCellGoes) {
    struct Case {
        const char* what;
        std::optional<Format> only;
        const char* in;
        const char* out;  // nullptr: the merge goes
    };
    const Case cases[] = {
        {"kept whole", {}, "A1:B2", "A1:B2"},
        {"clipped to two cells", {}, "A10:B12", "A10:B10"},
        {"clipped to one row cell", {}, "A10:A12", nullptr},
        {"clipped to one column cell", {}, "E5:G5", nullptr},
        {"clipped in columns", {}, "E5:G6", "E5:E6"},
        {"wholly deleted", {}, "A12:B13", nullptr},
        {"whole column (.xls)", Format::Xls, "A1:A65536", "A1:A10"},
        {"whole column", Format::Xlsb, "A1:A1048576", "A1:A10"},
    };
    for (const Case& c : cases) {
        for (Format format : kAll) {
            if (!applies(c.only, format)) {
                continue;
            }
            // Every case here uses the default cut, so the kept cells are A1:E10.
            const Trimmed& t = trim(format, Cut{});
            const auto merge =
                tess::test::clipMerge(format, *engine::parseRange(c.in), t.deletions());
            EXPECT_EQ(merge ? engine::rangeName(*merge) : "(gone)", c.out ? c.out : "(gone)")
                << c.what << " in " << tess::test::formatName(format);
        }
    }
}

// The used range after the trim is A1:E8 (the kept cells reach row 10).
TEST(SheetGeometry, AViewCornerStaysInTheUsedRangeAndBelowAFrozenSplit) {
    // The expected corners show two bounds. A corner in deleted lines is pulled back to the used
    // range's last row or column ("A50" becomes "A8"). A frozen split is a lower bound that wins
    // over this: with 6 frozen columns "H1" becomes "G1", column 7, though the used range ends at
    // E.
    struct Case {
        const char* what;
        const char* corner;
        std::int64_t rowsFrozen, columnsFrozen;
        bool frozen;
        const char* out;
    };
    const Case cases[] = {
        {"kept where it was", "B3", 0, 0, false, "B3"},
        {"in deleted rows: to the used range's last row", "A50", 0, 0, false, "A8"},
        {"in deleted columns: to its last column", "H2", 0, 0, false, "E2"},
        {"just below a frozen split", "A4", 3, 0, true, "A4"},
        {"a frozen split beyond the kept rows stays above it", "A13", 12, 0, true, "A13"},
        {"right of frozen columns", "H1", 0, 6, true, "G1"},
        {"a split that is not frozen puts no bound", "A3", 5, 0, false, "A3"},
    };
    // The fields are row1, column1, row2, column2, so {1, 1, 8, 5} is A1:E8.
    const RangeRef used{1, 1, 8, 5};
    for (const Case& c : cases) {
        for (Format format : kAll) {
            const Trimmed& t = trim(format, Cut{});
            const CellRef cell =
                tess::test::movePane(format, *engine::parseCell(c.corner), c.rowsFrozen,
                                     c.columnsFrozen, c.frozen, t.deletions(), used);
            EXPECT_EQ(engine::cellName(cell.row, cell.column), c.out)
                << c.what << " in " << tess::test::formatName(format);
        }
    }
}

// The cut deletes rows 3, 4 and 11 on. A break after row 6 moves up two to 4, and one after row 10
// to 8. A break after any deleted row is expected to go.
TEST(SheetGeometry, APageBreakStaysWithTheLineBeforeIt) {
    struct Case {
        const char* what;
        std::int64_t after;
        std::optional<std::int64_t> out;
    };
    // Rows 3 and 4 deleted inside, everything from row 11 on.
    const Case cases[] = {
        {"before the deletions", 2, 2},
        {"after a deleted row", 3, std::nullopt},
        {"after a row that moved up", 6, 4},
        {"after the last kept row", 10, 8},
        {"after a trimmed row", 12, std::nullopt},
    };
    for (const Case& c : cases) {
        for (Format format : kAll) {
            const Trimmed& t = trim(format, Cut{11, 6, 3, 4});
            EXPECT_EQ(tess::test::moveRowBreak(format, c.after, t.deletions()), c.out)
                << c.what << " in " << tess::test::formatName(format);
        }
    }
}

// activeRange indexes the range list. In "the active range moves back past a deleted one" index 2
// becomes 1, because the range at index 1 (A12:B13) is dropped. When the active range itself goes,
// index 0 is expected.
TEST(SheetGeometry, ASelectionKeepsItsSurvivingRangesOrSelectsItsActiveCell) {
    struct Case {
        const char* what;
        const char* active;
        std::vector<RangeRef> ranges;
        const char* activeOut;
        std::vector<RangeRef> rangesOut;
        std::size_t activeRange = 0, activeRangeOut = 0;
    };
    const Case cases[] = {
        {"kept", "B2", list({"B2:C3"}), "B2", list({"B2:C3"})},
        {"clipped", "B2", list({"B2:H20"}), "B2", list({"B2:E10"})},
        {"a deleted range goes", "A1", list({"A1:B2", "A12:B13"}), "A1", list({"A1:B2"})},
        {"the active cell moves back", "C12", list({"C12"}), "C10", list({"C10"})},
        {"in deleted columns", "H3", list({"H3:I4"}), "E3", list({"E3"})},
        {"the active range moves back past a deleted one", "C3",
         list({"A1:B2", "A12:B13", "C3:D4"}), "C3", list({"A1:B2", "C3:D4"}), 2, 1},
        {"the active range stays before a deleted one", "C3", list({"A1:B2", "C3:D4", "A12:B13"}),
         "C3", list({"A1:B2", "C3:D4"}), 1, 1},
        {"kept ranges keep the active one", "C3", list({"A1:B2", "C3:D4"}), "C3",
         list({"A1:B2", "C3:D4"}), 1, 1},
        {"the active range went: the first is active", "C10", list({"A1:B2", "C12:D14"}), "C10",
         list({"A1:B2"}), 1, 0},
    };
    for (const Case& c : cases) {
        for (Format format : kAll) {
            const Trimmed& t = trim(format, Cut{});
            // The braces build the selection from its active cell, its ranges and the active
            // range's index, in that order.
            const auto out = tess::test::clipSelection(
                format, {*engine::parseCell(c.active), c.ranges, c.activeRange}, t.deletions());
            EXPECT_EQ(engine::cellName(out.active.row, out.active.column), c.activeOut)
                << c.what << " in " << tess::test::formatName(format);
            EXPECT_EQ(engine::rangeListName(out.ranges), engine::rangeListName(c.rangesOut))
                << c.what << " in " << tess::test::formatName(format);
            EXPECT_EQ(out.activeRange, c.activeRangeOut)
                << c.what << " in " << tess::test::formatName(format);
        }
    }
}

// The XML and binary workbooks number filter columns alike (from the
// filter's first column), so the rule is checked once here.
TEST(SheetGeometry, FilterColumnsFollowTheirColumn) {
    // id counts columns from the filter's first column. For B1:H20 under the default cut, ids 0 to
    // 3 are B to E and survive; id 4 is F, which is deleted; id 9 lies past H, the filter's last
    // column (id 6).
    struct Case {
        const char* what;
        const char* filter;
        Cut cut;
        std::int64_t id;
        std::optional<std::int64_t> out;
    };
    const Case cases[] = {
        {"the first column", "B1:H20", {}, 0, 0},
        {"the last kept column", "B1:H20", {}, 3, 3},
        {"on a deleted column", "B1:H20", {}, 4, std::nullopt},
        {"outside the filter", "B1:H20", {}, 9, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case's cut is left at its default, so every case runs against the Xlsx trim of
        // A1:E10.
        const Trimmed& t = trim(Format::Xlsx, c.cut);
        const auto filter =
            engine::AutoFilterClip::of(*engine::parseRange(c.filter), t.deletions());
        // ASSERT rather than EXPECT, because the next line dereferences filter.
        ASSERT_TRUE(filter) << c.what;
        EXPECT_EQ(filter->column(c.id), c.out) << c.what;
    }
    DeletedLines rows, columns;
    columns.remove(3);
    columns.remove(4);
    // This filter is B1:H5 with columns C and D deleted; it shrinks by two columns to B1:F5, and
    // the ids after the gap shift left by two.
    const auto gap = engine::AutoFilterClip::of(RangeRef{1, 2, 5, 8}, {rows, columns});
    EXPECT_EQ(engine::rangeName(gap->range()), "B1:F5");
    EXPECT_EQ(gap->column(2), std::nullopt);  // D went
    EXPECT_EQ(gap->column(3), 1);             // E is now C
    EXPECT_EQ(gap->column(4), 2);             // F is now D
    const Trimmed& t = trim(Format::Xlsx, Cut{});
    // The range is rows 12 to 20, all of them deleted, so of is expected to return nothing.
    EXPECT_FALSE(engine::AutoFilterClip::of(RangeRef{12, 1, 20, 3}, t.deletions()));
}

TEST(SheetGeometry, NamesKeepTheirSurvivingAreasOrNameTheUsedRange) {
    const Trimmed& t = trim(Format::Xlsx, Cut{});
    // sheet carries a used range of A1:E8, other one of B2:D9; both share the same deleted rows
    // and columns.
    const engine::NameTarget sheet{&t.rows, &t.columns, RangeRef{1, 1, 8, 5}};
    const engine::NameTarget other{&t.rows, &t.columns, RangeRef{2, 2, 9, 4}};
    // Builds an area on sheet unless another target is passed; the two flags mark whole-column and
    // whole-row areas.
    auto area = [&](const char* text, bool wholeColumns = false, bool wholeRows = false,
                    const engine::NameTarget* on = nullptr) {
        return engine::NameArea{on ? on : &sheet, *engine::parseRange(text), wholeColumns,
                                wholeRows, 0};
    };
    // Lists only the surviving areas' ranges, in order, as one text for comparison.
    auto names = [](const engine::ClippedAreas& c) {
        std::vector<RangeRef> ranges;
        for (const auto& a : c.areas) {
            ranges.push_back(a.range);
        }
        return engine::rangeListName(ranges);
    };
    struct Case {
        const char* what;
        std::vector<engine::NameArea> in;
        bool clipColumns;
        const char* out;
        bool allKept, usedRange;
    };
    const Case cases[] = {
        {"kept", {area("A1:B2")}, true, "A1:B2", true, false},
        {"clipped", {area("A1:H20")}, true, "A1:E10", true, false},
        {"rows only", {area("A1:H20")}, false, "A1:H10", true, false},
        {"a deleted area goes",
         {area("A1:B2"), area("A12:B13"), area("C3:D4")},
         true,
         "A1:B2 C3:D4",
         false,
         false},
        {"none left: the used range", {area("A12:B13"), area("G1:H2")}, true, "A1:E8", false, true},
        {"none left on two sheets: the first one's used range",
         {area("A12:B13"), area("G1:H2", false, false, &other)},
         true,
         "A1:E8",
         false,
         true},
        {"none left, rows only: the area's columns",
         {area("G12:H13")},
         false,
         "G1:H8",
         false,
         true},
        {"whole columns keep their rows",
         {area("A1:B1048576", true)},
         true,
         "A1:B1048576",
         true,
         false},
        {"whole rows keep their columns",
         {area("A2:XFD20", false, true)},
         true,
         "A2:XFD10",
         true,
         false},
    };
    // The expectations show the flags' rule: allKept holds when every area survives, even clipped
    // ("A1:H20" becomes "A1:E10"). When none survive, usedRange is set and the result is the first
    // area's sheet's used range. With clipColumns false that used range takes the area's own
    // columns: "G12:H13" becomes "G1:H8".
    for (const Case& c : cases) {
        const auto clipped = engine::clipNameAreas(c.in, c.clipColumns);
        EXPECT_EQ(names(clipped), c.out) << c.what;
        EXPECT_EQ(clipped.allKept, c.allKept) << c.what;
        EXPECT_EQ(clipped.usedRange, c.usedRange) << c.what;
    }
}
