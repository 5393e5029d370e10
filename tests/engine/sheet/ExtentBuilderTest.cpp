// SPDX-License-Identifier: Apache-2.0
// The row and cell level of every sheet scan: what a stream of rows and cells
// builds (runs of rows, the content bounds) and which streams it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/sheet/ExtentBuilder.h"

namespace {

using engine::ExtentBuilder;
using engine::RowRun;
using engine::SheetExtent;

// "first-last:minColumn-maxColumn", with "f" for formatted rows.
std::string text(const RowRun& r) {
    // One run as text, so a mismatch shows the whole list: rows 3 to 5 over columns 2 to 4,
    // unformatted, read 3-5:2-4.
    return std::to_string(r.first) + "-" + std::to_string(r.last) + ":" +
           std::to_string(r.minColumn) + "-" + std::to_string(r.maxColumn) +
           (r.formatted ? "f" : "");
}

// The content bounds: the last row holding content with a content column in it, then the last
// content column with a row holding it. All four are 0 when nothing is content.
struct Bounds {
    std::int64_t row, rowColumn, column, columnRow;
    bool operator==(const Bounds&) const = default;
};

void PrintTo(const Bounds& b, std::ostream* os) {
    *os << "last row " << b.row << " (column " << b.rowColumn << "), last column " << b.column
        << " (row " << b.columnRow << ")";
}

struct Case {
    const char* name;
    // Drives the builder. The test calls finish() once it returns, so a case may leave its last
    // row open.
    std::function<void(ExtentBuilder&)> scan;  // finish() follows
    std::vector<std::string> runs;
    Bounds content;
};

std::vector<Case> cases() {
    return {
        {"nothing", [](ExtentBuilder&) {}, {}, {0, 0, 0, 0}},
        {"rows_alike_make_one_run",
         [](ExtentBuilder& b) {
             // Rows 3 to 5 follow each other with the same columns and formatting, so they merge
             // into one run. Cell 2 is content, while cell 4 widens the run without reaching the
             // bounds.
             for (int r = 3; r <= 5; ++r) {
                 b.rowStart(r, false);
                 b.cell(2, true);
                 b.cell(4);
             }
         },
         {"3-5:2-4"},
         {5, 2, 2, 5}},
        {"a_gap_a_formatted_row_or_other_columns_start_a_new_run",
         [](ExtentBuilder& b) {
             // Only row 1 has content, so every bound is 1. Row 2 differs in formatting, row 3 in
             // columns, and row 5 follows a gap at row 4.
             b.rowStart(1, false);
             b.cell(1, true);
             b.rowStart(2, true);
             b.cell(1);
             b.rowStart(3, true);
             b.cell(1);
             b.cell(2);
             b.rowStart(5, true);
             b.cell(1);
             b.cell(2);
         },
         {"1-1:1-1", "2-2:1-1f", "3-3:1-2f", "5-5:1-2f"},
         {1, 1, 1, 1}},
        {"an_empty_row_counts_only_when_formatted",
         [](ExtentBuilder& b) {
             // Row 1 has neither cells nor formatting and leaves no run; formatted row 7 keeps one
             // with columns 0-0.
             b.rowStart(1, false);
             b.rowStart(7, true);
             b.rowEnd();
         },
         {"7-7:0-0f"},
         {0, 0, 0, 0}},
        {"the_widest_content_column_keeps_its_own_row",
         [](ExtentBuilder& b) {
             // Row 6 holds the last content, at column 3, while column 9 of row 2 stays the widest
             // content column. Column 12 widens run 6 only.
             b.rowStart(2, false);
             b.cell(9, true);
             b.rowStart(6, false);
             b.cell(3, true);
             b.cell(12);  // formatted only
         },
         {"2-2:9-9", "6-6:3-12"},
         {6, 3, 9, 2}},
        {"content_marked_after_the_cell",
         [](ExtentBuilder& b) {
             // markContent() applies to the cell last started, column 5, not to column 2.
             b.rowStart(4, false);
             b.cell(2);
             b.cell(5);
             b.markContent();
         },
         {"4-4:2-5"},
         {4, 5, 5, 4}},
        {"formula_ranges_widen_the_content",
         [](ExtentBuilder& b) {
             // The first formula range reaches row 8 and column 3, which become both bounds. The
             // second reaches no further, and neither adds a run.
             b.rowStart(1, false);
             b.cell(1, true);
             b.formulaRange({1, 1, 8, 3});
             b.formulaRange({2, 1, 8, 2});
         },
         {"1-1:1-1"},
         {8, 3, 3, 8}},
    };
}

// gtest prints the case by its name rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ExtentBuilderScan : public testing::TestWithParam<Case> {};

// Each case gets a fresh extent, which the builder fills through the reference it holds. Runs are
// read only after finish().
TEST_P(ExtentBuilderScan, BuildsRunsAndContentBounds) {
    SheetExtent extent;
    ExtentBuilder builder(extent);
    GetParam().scan(builder);
    builder.finish();
    std::vector<std::string> runs;
    for (const RowRun& r : extent.runs) {
        runs.push_back(text(r));
    }
    EXPECT_EQ(runs, GetParam().runs);
    EXPECT_EQ((Bounds{extent.lastContentRow, extent.lastContentRowColumn, extent.lastContentColumn,
                      extent.lastContentColumnRow}),
              GetParam().content);
}

// Test names come from the case names, which must therefore be valid identifiers: underscores, no
// spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ExtentBuilderScan, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& c) {
                             return std::string(c.param.name);
                         });

TEST(ExtentBuilder, RefusesRowsAndCellsOutOfOrderOrOutsideTheSheet) {
    const std::vector<std::pair<const char*, std::function<void(ExtentBuilder&)>>> broken = {
        {"a row repeated",
         [](ExtentBuilder& b) {
             b.rowStart(3, false);
             b.rowStart(3, false);
         }},
        {"a row above the one before",
         [](ExtentBuilder& b) {
             b.rowStart(3, false);
             b.rowStart(2, false);
         }},
        {"a cell before any row", [](ExtentBuilder& b) { b.cell(1); }},
        {"a cell after its row ended",
         [](ExtentBuilder& b) {
             b.rowStart(1, false);
             b.rowEnd();
             b.cell(1);
         }},
        {"a cell repeated",
         [](ExtentBuilder& b) {
             b.rowStart(1, false);
             b.cell(4);
             b.cell(4);
         }},
        {"a cell left of the one before",
         [](ExtentBuilder& b) {
             b.rowStart(1, false);
             b.cell(4);
             b.cell(3);
         }},
        {"a cell beyond column XFD",
         [](ExtentBuilder& b) {
             b.rowStart(1, false);
             b.cell(16385);
         }},
    };
    // Every broken stream must throw EngineError of kind DamagedPart before the scan returns; a
    // scan that returns is reported as accepted.
    for (const auto& [what, scan] : broken) {
        SCOPED_TRACE(what);
        SheetExtent extent;
        ExtentBuilder builder(extent);
        try {
            scan(builder);
            ADD_FAILURE() << "accepted";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), engine::ErrorKind::DamagedPart) << e.what();
        }
    }
    // The last column of the sheet is still one.
    SheetExtent extent;
    ExtentBuilder builder(extent);
    // Column 16384 passes, so the refusal at 16385 sits exactly at the sheet's edge.
    builder.rowStart(1, false);
    EXPECT_NO_THROW(builder.cell(16384, true));
}

}  // namespace
