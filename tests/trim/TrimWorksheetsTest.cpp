// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "automation/Registry.h"
#include "tests/support/FakeExcel.h"
#include "trim/TrimWorksheets.h"

namespace tess {
namespace {

using test::FakeBook;
using test::FakeExcel;
using test::FakeSheet;

// Records the hooks trimming calls. sheet keeps the name from the latest sheetBegins, so each
// refusal is prefixed with the sheet it happened on.
struct RecordingProgress : TrimProgress {
    std::vector<double> sheets;
    std::vector<automation::Index> maxima;
    std::vector<automation::Index> values;
    std::vector<std::string> refused;  // "sheet: reason"
    std::string sheet;
    int yields = 0;
    void yield() override { ++yields; }
    void sheetBegins(automation::Worksheet& s) override { sheet = s.name(); }
    void deletionRefused(const std::string& reason) override {
        refused.push_back(sheet + ": " + reason);
    }
    void sheetsReached(double percent) override { sheets.push_back(percent); }
    void deletionsDue(automation::Index n) override { maxima.push_back(n); }
    void deletionsDone(automation::Index n) override { values.push_back(n); }
};

// The run 1..n, empty when n is 0 or less. These are the counts deletionsDone reports during a
// phase of n deletions.
std::vector<automation::Index> upTo(automation::Index n) {
    std::vector<automation::Index> v;
    for (automation::Index i = 1; i <= n; ++i) {
        v.push_back(i);
    }
    return v;
}

class TrimWorksheetsTest : public testing::Test {
  protected:
    // Opens a book of the given sheets, trims it and returns the trimmed sheets.
    std::vector<std::shared_ptr<FakeSheet>> trim(std::vector<FakeSheet> sheets) {
        FakeBook book;
        for (auto& s : sheets) {
            book.sheets.push_back(std::make_shared<FakeSheet>(s));
        }
        // The book is registered under a fixed path and opened straight through the automation
        // interface, not through OpenWorkbook. The sheets returned are the fake's after trimming.
        excel.books["/in/book.xlsx"] = book;
        auto app = automation::createObject(automation::kExcelProgId);
        auto workbook = app->workbooks()->open("/in/book.xlsx");
        TrimWorksheets(*workbook, progress);
        return excel.opened.back()->sheets;
    }

    FakeExcel excel;
    RecordingProgress progress;
};

// Content A1:E10 and formatting A1:L40 give 40 - 10 = 30 rows and 12 - 5 = 7 columns. Yields are
// one before the sheet plus one per deletion, 1 + 30 + 7 = 38, and the 10 x 5 = 50 content cells
// survive.
TEST_F(TrimWorksheetsTest, DeletesFormattedRowsAndColumnsBeyondTheLastContent) {
    FakeSheet sheet;
    sheet.fill(1, 1, 10, 5);
    sheet.format(1, 1, 40, 12);
    const auto result = trim({sheet})[0];

    EXPECT_EQ(progress.maxima, (std::vector<automation::Index>{30, 7}));
    auto expected = upTo(30);
    const auto columns = upTo(7);
    expected.insert(expected.end(), columns.begin(), columns.end());
    expected.push_back(0);  // reset after the last sheet
    EXPECT_EQ(progress.values, expected);
    EXPECT_EQ(result->usedRow2(), 10);
    EXPECT_EQ(result->usedCol2(), 5);
    EXPECT_EQ(result->content.size(), 50u);  // contents untouched
    EXPECT_EQ(progress.yields, 1 + 30 + 7);
}

// The used range starts at row 3 and spans 18 rows, so usedEnd gives 3 + 18 - 1 = 20 and 20 - 8 =
// 12 rows are due. For columns, 2 + 5 - 1 = 6 and 6 - 4 = 2.
TEST_F(TrimWorksheetsTest, TrimsFullyWhenTheUsedRangeStartsAwayFromA1) {
    FakeSheet sheet;
    sheet.fill(3, 2, 8, 4);     // B3:D8
    sheet.format(5, 3, 20, 6);  // C5:F20, so the used range is B3:F20
    const auto result = trim({sheet})[0];

    EXPECT_EQ(progress.maxima, (std::vector<automation::Index>{12, 2}));
    EXPECT_EQ(result->usedRow2(), 8);
    EXPECT_EQ(result->usedCol2(), 4);
}

// The formatted but empty sheet has no content, so it is skipped and keeps row 50. The tight one
// has nothing beyond its content, and the loose one loses one row. Each share is n / 3 x 100.
TEST_F(TrimWorksheetsTest, LeavesEmptyAndTightSheetsAloneAndReportsSheetShares) {
    FakeSheet empty;
    empty.format(1, 1, 50, 50);
    FakeSheet tight;
    tight.fill(1, 1, 4, 4);
    FakeSheet loose;
    loose.fill(1, 1, 2, 2);
    loose.format(1, 1, 3, 2);
    const auto result = trim({empty, tight, loose});

    EXPECT_EQ(result[0]->usedRow2(), 50);
    EXPECT_EQ(result[1]->usedRow2(), 4);
    EXPECT_EQ(result[2]->usedRow2(), 2);
    ASSERT_EQ(progress.sheets.size(), 3u);
    EXPECT_NEAR(progress.sheets[0], 100.0 / 3, 1e-9);
    EXPECT_NEAR(progress.sheets[1], 200.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(progress.sheets[2], 100.0);
}

// The locked sheet's 5 - 2 = 3 row deletions are each refused and reported, leaving it at row 5.
// Both sheets' columns are due 0, and the open sheet loses 6 - 2 = 4 rows.
TEST_F(TrimWorksheetsTest, ARefusedDeletionIsSkippedAndTheNextSheetStillTrimmed) {
    FakeSheet locked;
    locked.name = "Locked";
    locked.fill(1, 1, 2, 2);
    locked.format(1, 1, 5, 2);
    locked.protectedSheet = true;
    FakeSheet open;
    open.fill(1, 1, 2, 2);
    open.format(1, 1, 6, 2);
    const auto result = trim({locked, open});

    EXPECT_EQ(result[0]->usedRow2(), 5);
    EXPECT_EQ(result[1]->usedRow2(), 2);
    EXPECT_EQ(progress.maxima, (std::vector<automation::Index>{3, 0, 4, 0}));
    // Every refusal is told, with the sheet it happened on; trimming goes on.
    ASSERT_EQ(progress.refused.size(), 3u);
    EXPECT_TRUE(progress.refused[0].starts_with("Locked: ")) << progress.refused[0];
}

// At the first sheet no earlier sheet was trimmed, so its read failure is not dropped and reaches
// the caller as automation::Error.
TEST_F(TrimWorksheetsTest, AFirstSheetThatCannotBeReadGoesToTheCaller) {
    FakeBook book;
    book.sheets.push_back(std::make_shared<FakeSheet>());
    book.failFirstSheet = true;
    excel.books["/in/bad.xlsx"] = book;
    auto app = automation::createObject(automation::kExcelProgId);
    auto workbook = app->workbooks()->open("/in/bad.xlsx");
    EXPECT_THROW(TrimWorksheets(*workbook, progress), automation::Error);
}

}  // namespace
}  // namespace tess
