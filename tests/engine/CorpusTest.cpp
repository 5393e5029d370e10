// SPDX-License-Identifier: Apache-2.0
// Workbooks written by real applications: every OOXML and binary one opens,
// trims and saves, and reopens with the same content and a used range that
// ends at its last content cell; every other file is refused with a
// description naming it. The bundled workbooks (tests/data) are always
// checked; the larger shared corpus beside the project is swept when present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/CorpusManifest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"
#include "trim/TrimWorksheets.h"

using namespace tess::test;

namespace {

namespace fs = std::filesystem;

bool isOoxml(const std::string& format) {
    return format == "xlsx" || format == "xlsm" || format == "xltx" || format == "xltm";
}

struct Last {
    automation::Index row = 0, column = 0;
};

Last lastContent(automation::Worksheet& sheet) {
    automation::FindArgs args;
    args.after = sheet.cells()->item(1);
    Last last;
    if (auto r = sheet.cells()->find(args)) {
        last.row = r->row();
    }
    args.searchOrder = automation::xlByColumns;
    if (auto c = sheet.cells()->find(args)) {
        last.column = c->column();
    }
    return last;
}

Last usedEnd(automation::Worksheet& sheet) {
    auto used = sheet.usedRange();
    return {used->row() + used->rowCount() - 1, used->column() + used->columnCount() - 1};
}

// The sheets (1-based) on which the engine refused a deletion.
struct Refusals : tess::TrimProgress {
    std::set<automation::Index> sheets;
    automation::Index current = 0;
    void sheetBegins(automation::Worksheet&) override { ++current; }
    void deletionRefused(const std::string&) override { sheets.insert(current); }
};

// Trims input into a file of `dir` and checks the reopened copy. False when
// the engine refused to open it (then its description names the file).
bool trimsToItsContent(const std::string& input, const tess::test::TempDir& dir) {
    std::vector<Last> before;
    std::vector<Last> usedBefore;
    Refusals refusals;
    const std::string output = dir.file("out").toStdString() + fs::path(input).extension().string();
    try {
        auto opened = openWorkbook(input);
        auto sheets = opened.book->worksheets();
        for (automation::Index i = 1; i <= sheets->count(); ++i) {
            before.push_back(lastContent(*sheets->item(i)));
            usedBefore.push_back(usedEnd(*sheets->item(i)));
        }
        tess::TrimWorksheets(*opened.book, refusals);
        opened.book->saveAs(output);
    } catch (const automation::Error& e) {
        EXPECT_TRUE(before.empty()) << "opened, then failed: " << e.what();
        EXPECT_NE(std::string(e.what()).find(input), std::string::npos) << e.what();
        return false;
    }
    auto again = openWorkbook(output);
    auto sheets = again.book->worksheets();
    EXPECT_EQ(static_cast<std::size_t>(sheets->count()), before.size());
    for (automation::Index i = 1; i <= sheets->count() && i <= std::ssize(before); ++i) {
        auto sheet = sheets->item(i);
        const Last after = lastContent(*sheet);
        const Last& was = before[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(after.row, was.row) << sheet->name();
        EXPECT_EQ(after.column, was.column) << sheet->name();
        const Last used = usedEnd(*sheet);
        const Last& wasUsed = usedBefore[static_cast<std::size_t>(i - 1)];
        if (was.row != 0 && was.column != 0 && !refusals.sheets.contains(i)) {
            // Trimmed: the used range now ends exactly at the last content cell.
            EXPECT_EQ(used.row, was.row) << sheet->name();
            EXPECT_EQ(used.column, was.column) << sheet->name();
        } else {
            // Left alone or partly refused: it never grows, nor shrinks below the content.
            EXPECT_LE(used.row, wasUsed.row) << sheet->name();
            EXPECT_LE(used.column, wasUsed.column) << sheet->name();
            EXPECT_GE(used.row, was.row) << sheet->name();
            EXPECT_GE(used.column, was.column) << sheet->name();
        }
    }
    return true;
}

}  // namespace

TEST(Corpus, BundledWorkbooksTrimToTheirContentAndBrokenOnesAreRefused) {
    // The encrypted and empty files among the bundled ones, and an entity
    // bomb: declarations are refused in every part, even one copied unread.
    const std::set<std::string> refused = {"openpyxl-null_file.xlsx", "poi-protected_passtika.xlsx",
                                           "calamine-pass_protected.xlsb",
                                           "poi-poc-xmlbomb-empty.xlsx"};
    tess::test::TempDir dir;
    int trimmed = 0;
    for (const auto& entry : fs::directory_iterator(TESS_SOURCE_DIR "/tests/data")) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || ext.empty()) {
            continue;  // folders of fixtures (pictures) and files without a kind
        }
        if (!isOoxml(ext.substr(1)) && ext != ".xlsb") {
            continue;  // .xls workbooks have tests of their own (tests/engine/xls)
        }
        SCOPED_TRACE(name);
        const bool opened = trimsToItsContent(entry.path().string(), dir);
        EXPECT_EQ(opened, !refused.contains(name));
        trimmed += opened ? 1 : 0;
    }
    EXPECT_GE(trimmed, 15);
}

// Entity bombs (the corpus keeps a few) are refused by policy, wherever the
// declaration stands.
static bool isEntityBomb(const std::string& path) {
    try {
        openWorkbook(path);
        return false;
    } catch (const automation::Error& e) {
        return std::string(e.what()).find("document type declaration") != std::string::npos;
    }
}

TEST(Corpus, SharedCorpusWorkbooksTrimToTheirContentAndOthersAreRefused) {
    const auto files = tess::test::corpusManifest();
    if (files.empty()) {
        GTEST_SKIP() << "no shared corpus at " << TESS_CORPUS_DIR
                     << ": the sweep over it is skipped (the bundled workbooks are checked)";
    }
    ASSERT_GT(files.size(), 50u);
    tess::test::TempDir dir;
    int trimmed = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.path());
        if (!isOoxml(file.format) && file.format != "xlsb") {
            try {
                openWorkbook(file.path());
                // Formats are told by content; a file the manifest cannot
                // name may still be a readable package. Legacy workbooks
                // have a sweep of their own (tests/engine/xls).
                EXPECT_TRUE(file.format == "unknown" || file.format == "xls" ||
                            file.format == "xlt" || file.format == "xls-biff5")
                    << file.format;
            } catch (const automation::Error& e) {
                EXPECT_NE(std::string(e.what()).find(file.path()), std::string::npos) << e.what();
            }
            continue;
        }
        if (isEntityBomb(file.path())) {
            continue;
        }
        if (trimsToItsContent(file.path(), dir)) {
            ++trimmed;
        } else {
            ADD_FAILURE() << "refused";
        }
    }
    EXPECT_GT(trimmed, 60);
}
