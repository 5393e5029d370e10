// SPDX-License-Identifier: Apache-2.0
// Every binary workbook of the shared corpus (../shared/corpus, when it is
// there) is reduced or refused with a description; a reduced one reopens
// with the same last content cells, and LibreOffice reads the same cells in
// it as in the input. Few of them carry formatting beyond their content, so
// each is also padded with formatted rows and columns and trimmed again:
// that rewrites their real record streams.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/xlsb/XlsbSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;
namespace fs = std::filesystem;

namespace {

struct Last {
    automation::Index row = 0, column = 0;
    bool operator==(const Last&) const = default;
};

std::vector<Last> lastContent(automation::Workbook& book) {
    std::vector<Last> found;
    auto sheets = book.worksheets();
    for (automation::Index i = 1; i <= sheets->count(); ++i) {
        auto cells = sheets->item(i)->cells();
        automation::FindArgs args;
        args.after = cells->item(1);
        Last last;
        if (auto r = cells->find(args)) {
            last.row = r->row();
        }
        args.searchOrder = automation::xlByColumns;
        if (auto c = cells->find(args)) {
            last.column = c->column();
        }
        found.push_back(last);
    }
    return found;
}

}  // namespace

TEST(XlsbCorpus, EveryBinaryWorkbookIsReducedOrRefusedWithAReason) {
    const fs::path corpus(TESS_CORPUS_DIR);
    if (!fs::is_directory(corpus)) {
        GTEST_SKIP() << "no shared corpus at " << corpus << ": the sweep is skipped";
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() == ".xlsb") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    tess::test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> reduced;
    std::string refused;
    auto reduce = [&](const std::string& input, const std::string& output) {
        std::vector<Last> before;
        {
            auto opened = openWorkbook(input);
            before = lastContent(*opened.book);
            trimWorksheets(*opened.book);
            opened.book->saveAs(output);
        }
        auto again = openWorkbook(output);
        EXPECT_EQ(lastContent(*again.book), before);
        reduced.emplace_back(input, output);
    };
    std::size_t padded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string name = file.filename().string();
        try {
            reduce(file.string(), dir.file(QString::fromStdString(name)).toStdString());
        } catch (const automation::Error& e) {
            const std::string why = e.what();
            EXPECT_NE(why.find(file.string()), std::string::npos) << why;
            refused += "\n  " + name + ": " + why.substr(why.find(": ") + 2);
            continue;
        }
        const std::string bloated =
            dir.file(QString::fromStdString("padded-" + name)).toStdString();
        tess::test::padWorkbook(file.string(), bloated, 2000, 20);
        if (testing::Test::HasFatalFailure()) {
            continue;
        }
        reduce(bloated, bloated + "-trimmed.xlsb");
        ++padded;
    }
    std::cout << reduced.size() << " of " << files.size()
              << " binary workbooks reduced; refused:" << (refused.empty() ? " none" : refused)
              << std::endl;
    EXPECT_GE(reduced.size() + 1, files.size());  // only the encrypted one is refused
    if (tess::test::haveLibreOffice()) {
        const auto result = tess::test::compareWithLibreOffice(reduced, dir.path().toStdString());
        EXPECT_EQ(result.status, 0) << result.output;
        std::cout << result.output;
    } else {
        std::cout << "LibreOffice is not installed: the independent comparison is skipped"
                  << std::endl;
    }
}
