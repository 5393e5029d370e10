// SPDX-License-Identifier: Apache-2.0
// Whole binary workbooks through the automation interface, as the program
// reduces them: real files padded with formatting, damaged ones, and
// LibreOffice reading the results.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetScan.h"
#include "tests/engine/xlsb/XlsbSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;
using tess::test::dataFile;
using tess::test::padWorkbook;

namespace {

struct End {
    automation::Index row = 0, column = 0;
};

End usedEnd(automation::Worksheet& sheet) {
    auto used = sheet.usedRange();
    return {used->row() + used->rowCount() - 1, used->column() + used->columnCount() - 1};
}

std::map<std::string, std::string> partsOf(const std::string& path) {
    std::map<std::string, std::string> parts;
    for (auto& [name, bytes] : readZip(path)) {
        parts.emplace(name, std::move(bytes));
    }
    return parts;
}

std::string openError(const std::string& path) {
    try {
        openWorkbook(path);
    } catch (const automation::Error& e) {
        return e.what();
    }
    ADD_FAILURE() << "opened " << path;
    return {};
}

void expectMentions(const std::string& text, const std::string& phrase) {
    EXPECT_NE(text.find(phrase), std::string::npos) << text;
}

}  // namespace

// A real workbook padded with formatted rows and columns trims back to its
// content; the sheet is rewritten, its stale index dropped with its
// relationship and content type, and every other part copied byte for byte.
TEST(XlsbWorkbook, PaddedWorkbookTrimsToItsContentAndKeepsTheOtherParts) {
    tess::test::TempDir dir;
    const std::string padded = dir.file("padded.xlsb").toStdString();
    const std::string trimmed = dir.file("trimmed.xlsb").toStdString();
    padWorkbook(dataFile("sheetjs-merge_cells.xlsb"), padded, 5000, 12, true);
    {
        auto opened = openWorkbook(padded);
        auto sheet = opened.book->worksheets()->item(1);
        EXPECT_EQ(usedEnd(*sheet).row, 5000);
        EXPECT_EQ(usedEnd(*sheet).column, 12);
        trimWorksheets(*opened.book);
        EXPECT_EQ(usedEnd(*sheet).row, 4);
        EXPECT_EQ(usedEnd(*sheet).column, 4);
        opened.book->saveAs(trimmed);
    }
    auto again = openWorkbook(trimmed);
    EXPECT_EQ(usedEnd(*again.book->worksheets()->item(1)).row, 4);
    EXPECT_EQ(usedEnd(*again.book->worksheets()->item(1)).column, 4);

    const auto before = partsOf(padded), after = partsOf(trimmed);
    const std::set<std::string> rewritten{
        "xl/worksheets/sheet1.bin", "xl/worksheets/_rels/sheet1.bin.rels", "[Content_Types].xml"};
    EXPECT_EQ(after.count("xl/worksheets/binaryIndex1.bin"), 0u);
    EXPECT_EQ(after.at("xl/worksheets/_rels/sheet1.bin.rels").find("binaryIndex"),
              std::string::npos);
    EXPECT_EQ(after.at("[Content_Types].xml").find("binaryIndex1.bin"), std::string::npos);
    EXPECT_NE(after.at("[Content_Types].xml").find("/xl/worksheets/sheet1.bin"), std::string::npos);
    EXPECT_LT(after.at("xl/worksheets/sheet1.bin").size(), 2000u);
    for (const auto& [name, bytes] : before) {
        if (rewritten.count(name) == 0 && name != "xl/worksheets/binaryIndex1.bin") {
            EXPECT_EQ(rawPart(trimmed, name), rawPart(padded, name)) << name;
        }
    }
}

// A sheet nothing was deleted from is not rewritten, and keeps its index.
TEST(XlsbWorkbook, UntouchedWorkbookKeepsEveryPartAsItWas) {
    tess::test::TempDir dir;
    const std::string input = dataFile("calamine-issue_186.xlsb");
    const std::string output = dir.file("same.xlsb").toStdString();
    {
        auto opened = openWorkbook(input);
        trimWorksheets(*opened.book);
        opened.book->saveAs(output);
    }
    for (const auto& [name, bytes] : partsOf(input)) {
        EXPECT_EQ(rawPart(output, name), rawPart(input, name)) << name;
    }
}

TEST(XlsbWorkbook, DamagedBinaryWorkbooksAreRefusedWithTheirReason) {
    tess::test::TempDir dir;
    const auto original = readZip(dataFile("sheetjs-merge_cells.xlsb"));
    auto variant = [&](const std::string& name, const std::string& part,
                       const std::function<std::string(std::string)>& change) {
        auto parts = original;
        for (auto& [n, bytes] : parts) {
            if (n == part) {
                bytes = change(bytes);
            }
        }
        const std::string path = dir.file(QString::fromStdString(name)).toStdString();
        writeZip(path, parts);
        return path;
    };
    const std::string sheet = "xl/worksheets/sheet1.bin";
    // The last record claims more bytes than the part holds.
    const std::string truncated =
        variant("truncated.xlsb", sheet, [](std::string b) { return b.substr(0, b.size() - 1); });
    const std::string e1 = openError(truncated);
    expectMentions(e1, "worksheet \"Merge\" (xl/worksheets/sheet1.bin) is damaged");
    expectMentions(e1, "cut short");
    // The second row header names row 1 again.
    const std::string repeated = variant("repeated.xlsb", sheet, [](std::string b) {
        const std::string second("\x00\x19\x01\x00\x00\x00", 6);
        b.replace(b.find(second), 6, std::string("\x00\x19\x00\x00\x00\x00", 6));
        return b;
    });
    expectMentions(openError(repeated), "rows out of order (row 1 after row 1)");
    const std::string book =
        variant("book.xlsb", "xl/workbook.bin", [](std::string b) { return b.substr(0, 30); });
    expectMentions(openError(book), "xl/workbook.bin");
    // A sheet entry whose relationship names nothing is left as it is; the
    // worksheets that can be reached are still there to trim.
    const std::string unrelated =
        variant("unrelated.xlsb", "xl/_rels/workbook.bin.rels", [](std::string b) {
            b.replace(b.find("Id=\"rId1\""), 9, "Id=\"rIdX\"");
            return b;
        });
    EXPECT_EQ(openWorkbook(unrelated).book->worksheets()->count(), 0);
    // An encrypted binary workbook is a compound file like any encrypted package.
    expectMentions(openError(dataFile("calamine-pass_protected.xlsb")), "password-protected");
}

// LibreOffice, reading independently, sees the same cells in every sheet
// before and after trimming: the padded samples and, when the shared corpus
// is at hand, every binary workbook in it that the engine reduces.
TEST(XlsbWorkbook, LibreOfficeReadsTheSameCellsBeforeAndAfter) {
    if (!tess::test::haveLibreOffice()) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    tess::test::TempDir dir;
    std::vector<std::string> inputs;
    for (const char* name :
         {"sheetjs-merge_cells.xlsb", "calamine-issue_186.xlsb", "sheetjs-freeze.xlsb"}) {
        const std::string padded = dir.file(QString("padded-") + name).toStdString();
        padWorkbook(dataFile(name), padded, 3000, 20);
        inputs.push_back(padded);
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& input : inputs) {
        const std::string output = input + "-trimmed.xlsb";
        auto opened = openWorkbook(input);
        trimWorksheets(*opened.book);
        opened.book->saveAs(output);
        pairs.emplace_back(input, output);
    }
    const auto result = tess::test::compareWithLibreOffice(pairs, dir.path().toStdString());
    EXPECT_EQ(result.status, 0) << result.output;
}

// A table whose name is the null string (the application writes one for a
// table it names by its display name alone) is read, not refused as damaged:
// the workbook trims to its content and LibreOffice sees the same cells.
TEST(XlsbWorkbook, ATableNamedByTheNullStringIsReducedAndKeepsItsCells) {
    tess::test::TempDir dir;
    const std::string padded = dir.file("null-table.xlsb").toStdString();
    const std::string trimmed = dir.file("null-table-trimmed.xlsb").toStdString();
    padWorkbook(dataFile("sheetjs-merge_cells.xlsb"), padded, 2000, 12, false, "1,3,1,2");
    {
        auto opened = openWorkbook(padded);
        trimWorksheets(*opened.book);
        opened.book->saveAs(trimmed);
    }
    auto again = openWorkbook(trimmed);
    EXPECT_EQ(usedEnd(*again.book->worksheets()->item(1)).row, 4);
    EXPECT_NE(rawPart(trimmed, "xl/tables/table1.bin"), "");
    if (!tess::test::haveLibreOffice()) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    const auto result =
        tess::test::compareWithLibreOffice({{padded, trimmed}}, dir.path().toStdString());
    EXPECT_EQ(result.status, 0) << result.output;
}
