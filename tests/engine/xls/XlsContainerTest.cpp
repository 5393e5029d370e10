// SPDX-License-Identifier: Apache-2.0
// Compound files whose directory is odd but readable: opening, trimming and
// explaining them agree, whatever the shape of the tree.
#include <gtest/gtest.h>

#include "engine/Explain.h"
#include "tests/engine/xls/XlsTestSupport.h"
#include "tests/support/CompoundFileBuilder.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

// The workbook stream of an xlwt workbook with content in A1:C100 and a
// formatted blank far below, so a trim has rows to delete; over 4,096 bytes,
// as the builder needs.
std::string workbookBytes(const tess::test::TempDir& dir) {
    const std::string path = dir.file("stream.bin").toStdString();
    const std::string script =
        "import sys, io, olefile, xlwt\n"
        "book = xlwt.Workbook()\n"
        "sheet = book.add_sheet(\"Data\")\n"
        "for r in range(100):\n"
        "    for c in range(3):\n"
        "        sheet.write(r, c, r * 3 + c)\n"
        "sheet.write(5000, 1, \"\", xlwt.easyxf(\"font: bold on\"))\n"
        "data = io.BytesIO()\n"
        "book.save(data)\n"
        "stream = olefile.OleFileIO(data.getvalue()).openstream(\"Workbook\").read()\n"
        "open(sys.argv[1], \"wb\").write(stream)\n";
    tess::test::runPython(script, {path});
    return tess::test::readFile(path);
}

std::string saved(const tess::test::TempDir& dir, const std::string& name,
                  const std::string& bytes) {
    const std::string path = dir.file(QString::fromStdString(name)).toStdString();
    tess::test::writeFile(path, bytes);
    return path;
}

// The sheet's used range.
engine::RangeRef expectExplainedWhole(const std::string& path, std::size_t streams) {
    const engine::WorkbookFigures figures = engine::explainWorkbook(path);
    EXPECT_TRUE(figures.damage.empty()) << figures.damage.front().text();
    EXPECT_EQ(figures.parts.size(), streams);
    if (figures.sheets.size() != 1) {
        ADD_FAILURE() << figures.sheets.size() << " sheets";
        return {};
    }
    EXPECT_EQ(figures.sheets[0].lastContentRow, 100);
    EXPECT_TRUE(figures.sheets[0].recordBytes);
    return figures.sheets[0].usedRange;
}

}  // namespace

// Walking a long chain of siblings by recursion overflows the stack; the
// sanitizer's larger frames make this fail long before 100,000 entries.
TEST(XlsContainer, AHundredThousandChainedSiblingsAreExplainedAndReduced) {
    constexpr std::uint32_t kEntries = 100000;
    tess::test::TempDir dir;
    std::vector<DirectoryEntry> entries(kEntries + 1);
    entries[0] = {u"Root Entry", 5, kNoEntry, kNoEntry, 1, {}};
    for (std::uint32_t id = 1; id < kEntries; ++id) {
        const std::string name = "x" + std::to_string(id);
        entries[id].name = std::u16string(name.begin(), name.end());
        entries[id].right = id + 1;
    }
    entries[kEntries].name = u"Workbook";  // the last of the chain
    entries[kEntries].data = workbookBytes(dir);
    const std::string input = saved(dir, "chained.xls", compoundFile(entries, 4));

    expectExplainedWhole(input, kEntries);
    // olefile and xlrd walk the tree by recursion themselves, so the engine
    // reads its own output back.
    const std::string output = trimAndSave(dir, input, "chained-reduced.xls");
    EXPECT_EQ(expectExplainedWhole(output, kEntries).row2, 100);
}

// Excel 5 files keep their data in "Book"; a storage that happens to be
// called "Workbook" beside it is not the workbook.
TEST(XlsContainer, AWorkbookStorageBesideABookStreamIsNotTheWorkbook) {
    tess::test::TempDir dir;
    const std::vector<DirectoryEntry> entries{
        {u"Root Entry", 5, kNoEntry, kNoEntry, 1, {}},
        {u"Workbook", 1, kNoEntry, 2, kNoEntry, {}},
        {u"Book", 2, kNoEntry, kNoEntry, kNoEntry, workbookBytes(dir)},
    };
    const std::string input = saved(dir, "book.xls", compoundFile(entries, 3));
    expectExplainedWhole(input, 1);
    const std::string output = trimAndSave(dir, input, "book-reduced.xls");
    // xlrd refuses the storage, so it reads the Book stream as olefile finds it.
    const std::string script =
        "import sys, olefile, xlrd\n"
        "def sheet(path):\n"
        "    stream = olefile.OleFileIO(path).openstream(\"Book\").read()\n"
        "    return xlrd.open_workbook(file_contents=stream, "
        "formatting_info=True).sheet_by_index(0)\n"
        "a, b = sheet(sys.argv[1]), sheet(sys.argv[2])\n"
        "rows = lambda s, n: [s.row_values(r)[:3] for r in range(n)]\n"
        "print(a.nrows, b.nrows, b.ncols, rows(a, 100) == rows(b, 100))\n";
    EXPECT_EQ(tess::test::runPython(script, {input, output}), "5001 100 3 True\n");
}
