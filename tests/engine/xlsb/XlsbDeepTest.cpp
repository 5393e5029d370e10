// SPDX-License-Identifier: Apache-2.0
// The deep step on binary workbooks: real ones from tests/data bloated with
// formats and strings the step removes (make_deep_fixture.py), checked by
// LibreOffice and openpyxl as independent readers and by the binary parts'
// own counts (compare_deep.py); workbooks whose numbers are named where the
// step does not look keep that step's part byte for byte.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"

using tess::test::dataFile;
using tess::test::quoted;
using tess::test::shell;
using tess::test::sourceFile;

namespace {

const std::string kHere = sourceFile("tests/engine/xlsb/");

class XlsbDeep : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const {
        return dir_.file(QString::fromStdString(name)).toStdString();
    }

    std::string bloated(const std::string& source, const std::string& plant = "none") const {
        const std::string out = path(plant + "-" + source);
        shell("/usr/bin/python3 " + quoted(kHere + "make_deep_fixture.py") + " " +
              quoted(dataFile(source)) + " " + quoted(out) + " " + plant);
        return out;
    }

    engine::ConsolidationReport deepen(const std::string& input, const std::string& output) const {
        return engine::saveConsolidated(engine::Format::BinaryWorkbook, input, output, input);
    }

    // OK, SKIP or the differences.
    std::string compare(const std::string& before, const std::string& after,
                        bool stringsKept = false) const {
        return shell("/usr/bin/python3 " + quoted(kHere + "compare_deep.py") + " " +
                     quoted(before) + " " + quoted(after) + " " + quoted(after + ".work") +
                     (stringsKept ? " strings-kept" : "") + " 2>&1");
    }

    std::string part(const std::string& workbook, const std::string& name) const {
        return shell(
            "/usr/bin/python3 -c 'import sys,zipfile; "
            "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' " +
            quoted(workbook) + " " + quoted(name));
    }

    void expectSame(const std::string& result) const {
        if (result == "SKIP\n") {
            GTEST_SKIP() << "LibreOffice is missing";
        }
        EXPECT_EQ(result, "OK\n");
    }

    tess::test::TempDir dir_;
};

TEST_F(XlsbDeep, BloatedWorkbooksKeepEveryValueAndFormatWithFewFormatsAndTrueCounts) {
    struct Case {
        std::string source;
        std::int64_t unused, duplicates, duplicateStrings, unusedStrings;
    };
    // merge_cells: shared strings, blank cells and a future-record block
    // whose first record has a cell's type; outline: columns and numbers.
    for (const Case& c : {Case{"sheetjs-merge_cells.xlsb", 2390, 1, 6, 40},
                          Case{"sheetjs-outline.xlsb", 2378, 10, 0, 0}}) {
        SCOPED_TRACE(c.source);
        const std::string input = bloated(c.source);
        const std::string output = path("deep-" + c.source);
        const auto report = deepen(input, output);
        EXPECT_EQ(report.formatsSkipped, "");
        EXPECT_EQ(report.unusedFormats, c.unused);
        EXPECT_EQ(report.duplicateFormats, c.duplicates);
        EXPECT_GT(report.fontsRemoved, 290);
        EXPECT_EQ(report.fillsRemoved, 6);
        EXPECT_EQ(report.bordersRemoved, 4);
        EXPECT_EQ(report.duplicateStrings, c.duplicateStrings);
        EXPECT_EQ(report.unusedStrings, c.unusedStrings);
        EXPECT_LT(report.stylesAfter * 40, report.stylesBefore);
        EXPECT_LT(report.bytesAfter, report.bytesBefore);
        expectSame(compare(input, output));

        // Done once, nothing is left to do.
        const auto again = deepen(output, path("again-" + c.source));
        EXPECT_EQ(again.unusedFormats + again.duplicateFormats + again.fontsRemoved +
                      again.fillsRemoved + again.bordersRemoved + again.duplicateStrings +
                      again.unusedStrings,
                  0);
        EXPECT_FALSE(again.stringCountsWrong);
    }
}

TEST_F(XlsbDeep, RealWorkbooksKeepEveryValueAndFormat) {
    for (const char* name : {"sheetjs-merge_cells.xlsb", "sheetjs-freeze.xlsb",
                             "sheetjs-outline.xlsb", "calamine-issue_186.xlsb"}) {
        SCOPED_TRACE(name);
        const std::string output = path(std::string("deep-") + name);
        const auto report = deepen(dataFile(name), output);
        EXPECT_EQ(report.formatsSkipped, "");
        expectSame(compare(dataFile(name), output, !report.stringsSkipped.empty()));
    }
}

// Rich text names fonts by number: they all keep their places, and the run
// still shows in its font (LibreOffice renders the same pages).
TEST_F(XlsbDeep, RichTextKeepsEveryFontInItsPlace) {
    const std::string input = bloated("sheetjs-merge_cells.xlsb", "rich");
    const std::string output = path("rich-out.xlsb");
    const auto report = deepen(input, output);
    EXPECT_EQ(report.formatsSkipped, "");
    EXPECT_EQ(report.fontsRemoved, 0);
    EXPECT_GT(report.unusedFormats, 2000);
    const std::string result =
        shell("/usr/bin/python3 " + quoted(sourceFile("tests/engine/ooxml/render_compare.py")) +
              " " + quoted(input) + " " + quoted(output) + " 2>&1");
    expectSame(result);
}

// A sheet's phonetic setting names an added font no format uses: it goes on
// naming a font of the same bytes (compare_deep.py resolves the number in both
// workbooks' font tables), and fonts past it still go.
TEST_F(XlsbDeep, PhoneticSettingNamesTheSameFontAfterwards) {
    const std::string input = bloated("sheetjs-merge_cells.xlsb", "phonetic");
    const std::string output = path("phonetic-out.xlsb");
    const auto report = deepen(input, output);
    EXPECT_EQ(report.formatsSkipped, "");
    EXPECT_GT(report.fontsRemoved, 150);
    const std::string listing = path("phonetic.tsv");
    shell("printf '%s\\t%s\\n' " + quoted(input) + " " + quoted(output) + " > " + quoted(listing));
    EXPECT_EQ(
        shell("/usr/bin/python3 " + quoted(sourceFile("tests/engine/ooxml/check_phonetic.py")) +
              " " + quoted(listing) + " 2>&1"),
        "OK 1\n");
    expectSame(compare(input, output));
}

// Each case names formats or strings where the step does not look: that step
// is left out (its part byte for byte as it was) and the other still runs.
TEST_F(XlsbDeep, LeavesAStepOutWhereItsNumbersAreNamedElsewhere) {
    struct Case {
        std::string plant;
        bool formatsRun, stringsRun;
    };
    for (const Case& c : {Case{"pivot", false, false}, Case{"styles-extension", false, true},
                          Case{"bad-string", true, false}, Case{"bad-format", false, true}}) {
        SCOPED_TRACE(c.plant);
        const std::string input = bloated("sheetjs-merge_cells.xlsb", c.plant);
        const std::string output = path(c.plant + "-out.xlsb");
        const auto report = deepen(input, output);
        EXPECT_EQ(report.formatsSkipped.empty(), c.formatsRun) << report.formatsSkipped;
        EXPECT_EQ(report.stringsSkipped.empty(), c.stringsRun) << report.stringsSkipped;
        EXPECT_EQ(part(input, "xl/styles.bin") == part(output, "xl/styles.bin"), !c.formatsRun);
        EXPECT_EQ(part(input, "xl/sharedStrings.bin") == part(output, "xl/sharedStrings.bin"),
                  !c.stringsRun);
        if (!c.formatsRun && !c.stringsRun) {
            EXPECT_EQ(part(input, "xl/worksheets/sheet1.bin"),
                      part(output, "xl/worksheets/sheet1.bin"));
        }
    }
}

}  // namespace
