// SPDX-License-Identifier: Apache-2.0
// Legacy .xls workbooks through the automation interface: generated and real
// bloated workbooks trim to their content, independent readers see nothing
// lost and every other stream of the compound file unchanged, and what
// cannot be reduced is refused with a description.
#include <gtest/gtest.h>

#include "tests/engine/xls/XlsTestSupport.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

// Row and column counts of a sheet's used range.
struct Size {
    automation::Index rows, columns;
};

// Opens the file anew on each call, so the counts describe what is on disk; `sheet` is the index
// passed to item(), 1 to 3 in these tests.
Size usedSize(const std::string& path, int sheet) {
    auto opened = tess::test::openWorkbook(path);
    auto range = opened.book->worksheets()->item(sheet)->usedRange();
    return {range->rowCount(), range->columnCount()};
}

// Runs make_bloated.py to write `kind`.xls in `dir`; the script's output is ignored, so a failed
// generation surfaces only when the file is opened.
std::string generate(const tess::test::TempDir& dir, const std::string& kind) {
    const std::string path = dir.file(QString::fromStdString(kind + ".xls")).toStdString();
    shell("/usr/bin/python3 '" + sourceFile("tests/engine/xls/make_bloated.py") + "' '" + path +
          "' " + kind);
    return path;
}

}  // namespace

TEST(XlsWorkbook, GeneratedBloatedWorkbookTrimsToItsLastContentCell) {
    tess::test::TempDir dir;
    const std::string input = generate(dir, "formatted");
    const std::string before = tess::test::readFile(input);
    // Over a million bytes, so the bloat is real before trimming.
    ASSERT_GT(before.size(), 1000000u);
    const Size original = usedSize(input, 1);
    // 65536 by 256 is the whole BIFF8 grid: the formatting reaches the last row and column.
    EXPECT_EQ(original.rows, 65536);
    EXPECT_EQ(original.columns, 256);

    const std::string output = trimAndSave(dir, input, "out.xls");
    EXPECT_EQ(tess::test::readFile(input), before) << "the input must not change";
    // At least twentyfold smaller: a 2,000,000-byte input must give under 100,000 bytes.
    EXPECT_LT(tess::test::readFile(output).size(), before.size() / 20);
    const Size data = usedSize(output, 1), second = usedSize(output, 2),
               hidden = usedSize(output, 3);
    EXPECT_EQ(data.rows, 10);
    EXPECT_EQ(data.columns, 5);
    EXPECT_EQ(second.rows, 3);
    EXPECT_EQ(second.columns, 3);
    EXPECT_EQ(hidden.rows, 50);  // no content: left as it was
    EXPECT_EQ(compareWithInput(input, output), "OK\n");
}

TEST(XlsWorkbook, AWorkbookWithNothingToDeleteKeepsItsStreamByteForByte) {
    tess::test::TempDir dir;
    const std::string input = generate(dir, "plain");
    const std::string output = trimAndSave(dir, input, "out.xls");
    // Reads the Workbook stream of each compound file and prints True when the two are identical.
    const std::string script =
        "import sys, olefile\n"
        "a, b = (olefile.OleFileIO(p).openstream(\"Workbook\").read() for p in sys.argv[1:])\n"
        "print(a == b)\n";
    EXPECT_EQ(tess::test::runPython(script, {input, output}), "True\n");
}

TEST(XlsWorkbook, RealWorkbooksReduceWithNothingLost) {
    tess::test::TempDir dir;
    // Excel 97 with a bloated used range, Excel 5/95, a template.
    for (const char* name : {"calamine-issue444.xls", "poi-14460.xls",
                             "sheetjs-biff5-merge_cells.xls", "poi-49751.xlt"}) {
        // Tags every failure inside the loop with the workbook's name.
        SCOPED_TRACE(name);
        const std::string input = sourceFile(std::string("tests/data/") + name);
        const std::string output = trimAndSave(dir, input, std::string("out-") + name);
        EXPECT_EQ(compareWithInput(input, output), "OK\n");
    }
    // Reopens the copy that trimAndSave wrote under the out- name in `dir`.
    const Size issue444 = usedSize(dir.file("out-calamine-issue444.xls").toStdString(), 1);
    EXPECT_EQ(issue444.rows, 10);
    EXPECT_EQ(issue444.columns, 8);
}

TEST(XlsWorkbook, WorkbooksThatCannotBeReducedAreRefusedWithADescription) {
    tess::test::TempDir dir;
    EXPECT_NE(refusal(sourceFile("tests/data/sheetjs-password_2002_40_xor.xls")).find("password"),
              std::string::npos);
    EXPECT_NE(refusal(sourceFile("tests/data/sheetjs-CRLFX5_4.XLS")).find("early version"),
              std::string::npos);
    // Only that some description is given; its wording is not checked.
    EXPECT_NE(
        refusal(sourceFile(
            "tests/data/poi-clusterfuzz-testcase-minimized-POIHSSFFuzzer-6137883240824832.xls")),
        "");

    // A sheet list that points into the middle of a sheet, written over the
    // stream in place.
    const std::string damaged = generate(dir, "plain");
    // Finds the first bytes 85 00, skips the four-byte record header and adds 4 to the
    // little-endian 32-bit offset after it, so 2048 becomes 2052; the stream keeps its length.
    const std::string script =
        "import sys, olefile, struct\n"
        "o = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
        "s = bytearray(o.openstream(\"Workbook\").read())\n"
        "i = s.index(b\"\\x85\\x00\")\n"
        "s[i + 4:i + 8] = struct.pack(\"<I\", struct.unpack(\"<I\", s[i + 4:i + 8])[0] + 4)\n"
        "o.write_stream(\"Workbook\", bytes(s))\n"
        "o.close()\n";
    // olefile rewrites a stream only at its existing size, which the unchanged length allows.
    tess::test::runPython(script, {damaged});
    // The second refusal call runs only on failure, to print the message.
    EXPECT_NE(refusal(damaged).find("no sheet begins"), std::string::npos) << refusal(damaged);
}
