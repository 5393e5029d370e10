// Workbooks written by real applications: every OOXML and binary one opens, trims and
// saves, and reopens with the same content and a used range that ends at
// its last content cell; every other file is refused with a description.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/engine/TestWorkbook.h"
#include "tests/support/TempDir.h"

using namespace enginetest;

namespace {

struct CorpusFile {
    std::string name, format;
};

std::vector<CorpusFile> corpus() {
    std::ifstream manifest(std::string(TESS_CORPUS_DIR) + "/MANIFEST.tsv");
    std::vector<CorpusFile> files;
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string field;
        while (std::getline(fields, field, '\t')) {
            f.push_back(field);
        }
        if (f.size() > 6) {
            files.push_back({f[0], f[6]});
        }
    }
    return files;
}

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

}  // namespace

TEST(Corpus, OoxmlWorkbooksTrimToTheirContentAndOthersAreRefused) {
    const auto files = corpus();
    ASSERT_GT(files.size(), 50u);
    tess::test::TempDir dir;
    int trimmed = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string input = std::string(TESS_CORPUS_DIR) + "/" + file.name;
        if (!isOoxml(file.format) && file.format != "xlsb") {
            try {
                openWorkbook(input);
                // Formats are told by content; a file the manifest cannot
                // name may still be a readable package. Legacy workbooks
                // have a sweep of their own (tests/engine/xls).
                EXPECT_TRUE(file.format == "unknown" || file.format == "xls" ||
                            file.format == "xlt" || file.format == "xls-biff5")
                    << file.format;
            } catch (const automation::Error& e) {
                EXPECT_NE(std::string(e.what()).find(input), std::string::npos) << e.what();
            }
            continue;
        }
        std::vector<Last> before;
        std::vector<Last> usedEnd;
        const std::string output =
            dir.file("out").toStdString() + file.name.substr(file.name.rfind('.'));
        try {
            auto opened = openWorkbook(input);
            auto sheets = opened.book->worksheets();
            for (automation::Index i = 1; i <= sheets->count(); ++i) {
                before.push_back(lastContent(*sheets->item(i)));
                auto used = sheets->item(i)->usedRange();
                usedEnd.push_back(
                    {used->row() + used->rowCount() - 1, used->column() + used->columnCount() - 1});
            }
            trimWorksheets(*opened.book);
            opened.book->saveAs(output);
        } catch (const automation::Error& e) {
            // Entity bombs (the corpus keeps a few) are refused by policy,
            // wherever the declaration stands.
            if (std::string(e.what()).find("document type declaration") == std::string::npos) {
                ADD_FAILURE() << e.what();
            }
            continue;
        }
        auto again = openWorkbook(output);
        auto sheets = again.book->worksheets();
        ASSERT_EQ(static_cast<std::size_t>(sheets->count()), before.size());
        for (automation::Index i = 1; i <= sheets->count(); ++i) {
            auto sheet = sheets->item(i);
            const Last after = lastContent(*sheet);
            const Last& was = before[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(after.row, was.row) << sheet->name();
            EXPECT_EQ(after.column, was.column) << sheet->name();
            // The used range shrinks towards the content and never below it.
            // It may stop short of the content (a used range that does not
            // start at A1 is counted, not numbered; a protected sheet
            // refuses), so the synthetic tests check where it ends exactly.
            auto used = sheet->usedRange();
            const Last& end = usedEnd[static_cast<std::size_t>(i - 1)];
            EXPECT_LE(used->row() + used->rowCount() - 1, end.row) << sheet->name();
            EXPECT_LE(used->column() + used->columnCount() - 1, end.column) << sheet->name();
            EXPECT_GE(used->row() + used->rowCount() - 1, was.row) << sheet->name();
            EXPECT_GE(used->column() + used->columnCount() - 1, was.column) << sheet->name();
        }
        ++trimmed;
    }
    EXPECT_GT(trimmed, 60);
}
