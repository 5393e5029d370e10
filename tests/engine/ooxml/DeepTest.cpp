// SPDX-License-Identifier: Apache-2.0
// The deep step on generated and real workbooks, checked by independent
// readers: openpyxl sees the same values and formats everywhere
// (compare_deep.py), LibreOffice renders the same pages (render_compare.py),
// and workbooks whose numbers are named where the step does not look are
// left as they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/Engine.h"
#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"

using tess::test::quoted;
using tess::test::shell;

namespace {

const std::string kScripts = tess::test::sourceFile("tests/engine/ooxml/");
const std::string kGenerator = TESS_SOURCE_DIR "/scripts/make-many-formats.py";

class Deep : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const {
        return dir_.file(QString::fromStdString(name)).toStdString();
    }

    std::string generated(const std::string& plant = "none", int formats = 3000) const {
        const std::string out = path("gen-" + plant + ".xlsx");
        shell("/usr/bin/python3 " + quoted(kGenerator) + " " + quoted(out) + " " +
              std::to_string(formats) + " " + plant);
        return out;
    }

    engine::ConsolidationReport deepen(const std::string& input, const std::string& output) const {
        return engine::saveConsolidated(engine::Format::Workbook, input, output, input);
    }

    std::string compare(const std::string& before, const std::string& after,
                        bool stringsKept = false) const {
        return shell("/usr/bin/python3 " + quoted(kScripts + "compare_deep.py") + " " +
                     quoted(before) + " " + quoted(after) + (stringsKept ? " strings-kept" : "") +
                     " 2>&1");
    }

    std::string part(const std::string& workbook, const std::string& name) const {
        return shell(
            "/usr/bin/python3 -c 'import sys,zipfile; "
            "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' " +
            quoted(workbook) + " " + quoted(name));
    }

    tess::test::TempDir dir_;
};

TEST_F(Deep, GeneratedWorkbookKeepsEveryValueAndFormatWithFewFormatsAndTrueCounts) {
    const std::string input = generated();
    const std::string output = path("out.xlsx");
    const auto report = deepen(input, output);
    EXPECT_EQ(report.formatsSkipped, "");
    EXPECT_EQ(report.stringsSkipped, "");
    EXPECT_EQ(report.cellFormats, 3000);
    EXPECT_EQ(report.unusedFormats, 2992);
    EXPECT_EQ(report.duplicateFormats, 1);
    EXPECT_GT(report.fontsRemoved, 2900);
    EXPECT_EQ(report.duplicateStrings, 149);
    EXPECT_EQ(report.unusedStrings, 77);
    EXPECT_LT(report.stylesAfter * 100, report.stylesBefore);
    EXPECT_EQ(compare(input, output), "OK\n");

    // Done once, nothing is left to do.
    const auto again = deepen(output, path("again.xlsx"));
    EXPECT_EQ(again.unusedFormats + again.duplicateFormats + again.fontsRemoved +
                  again.fillsRemoved + again.bordersRemoved + again.duplicateStrings +
                  again.unusedStrings,
              0);
    EXPECT_FALSE(again.stringCountsWrong);
}

TEST_F(Deep, RealWorkbooksKeepEveryValueAndFormat) {
    for (const char* name :
         {"poi-56644.xlsx", "poi-61652.xlsx", "poi-FormatConditionTests.xlsx",
          "sheetjs-hyperlink_no_rels.xlsx", "xlsxwriter-set_column04.xlsx", "poi-47089.xlsm"}) {
        SCOPED_TRACE(name);
        const std::string input = tess::test::dataFile(name);
        const std::string output = path(std::string("deep-") + name);
        const auto report = deepen(input, output);
        EXPECT_EQ(report.formatsSkipped, "");
        EXPECT_EQ(compare(input, output), "OK\n");
    }
}

TEST_F(Deep, LibreOfficeRendersTheSamePages) {
    for (const std::string& input :
         {generated("none", 2000), tess::test::dataFile("poi-56644.xlsx")}) {
        SCOPED_TRACE(input);
        const std::string output = path("rendered.xlsx");
        deepen(input, output);
        const std::string result =
            shell("/usr/bin/python3 " + quoted(kScripts + "render_compare.py") + " " +
                  quoted(input) + " " + quoted(output) + " 2>&1");
        if (result == "SKIP\n") {
            GTEST_SKIP() << "LibreOffice, pdftoppm or ImageMagick is missing";
        }
        EXPECT_EQ(result, "OK\n");
    }
}

// A phonetic setting names its reading's font by number in one place each
// (a sheet, an inline string, shared strings, a comment): the font it names
// keeps its attributes (compare_deep.py resolves each number in both
// workbooks), and fonts past it still go.
TEST_F(Deep, PhoneticSettingsNameTheSameFontsAfterwards) {
    for (const std::string plant :
         {"phonetic-sheet", "phonetic-inline", "phonetic-strings", "phonetic-comment"}) {
        SCOPED_TRACE(plant);
        const std::string input = generated(plant);
        const std::string output = path(plant + "-out.xlsx");
        const auto report = deepen(input, output);
        EXPECT_EQ(report.formatsSkipped, "");
        EXPECT_GT(report.fontsRemoved, 2900);
        EXPECT_EQ(compare(input, output), "OK\n");
    }
}

// Every package of the shared corpus the step reduces: its phonetic settings
// name the same fonts afterwards (check_phonetic.py, which reads XML packages
// with openpyxl and binary ones' records itself).
TEST_F(Deep, SharedCorpusPhoneticSettingsNameTheSameFonts) {
    const std::filesystem::path corpus(TESS_CORPUS_DIR);
    if (!std::filesystem::is_directory(corpus)) {
        GTEST_SKIP() << "no shared corpus at " << corpus << ": the sweep is skipped";
    }
    std::string pairs;
    int reduced = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".xlsx" && ext != ".xlsm" && ext != ".xlsb") {
            continue;
        }
        const std::string output = path("corpus-" + std::to_string(reduced) + ext);
        try {
            deepen(entry.path().string(), output);
        } catch (const std::exception&) {
            continue;  // refused with its reason; other tests check which
        }
        pairs += entry.path().string() + "\t" + output + "\n";
        ++reduced;
    }
    const std::string listing = path("pairs.tsv");
    std::FILE* f = std::fopen(listing.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(pairs.data(), 1, pairs.size(), f);
    std::fclose(f);
    EXPECT_GT(reduced, 50);
    const std::string result = shell("/usr/bin/python3 " + quoted(kScripts + "check_phonetic.py") +
                                     " " + quoted(listing) + " 2>&1");
    EXPECT_EQ(result.rfind("OK ", 0), 0u) << result;
}

// Each case names formats or strings where the step does not look: that step
// is left out (its part byte for byte as it was) and the other still runs.
TEST_F(Deep, LeavesAStepOutWhereItsNumbersAreNamedElsewhere) {
    struct Case {
        std::string plant;
        bool formatsRun, stringsRun;
    };
    for (const Case& c : {Case{"pivot", false, false}, Case{"styles-extension", false, true},
                          Case{"default-slicer-styles", true, true},
                          Case{"bad-string", true, false}, Case{"style-elsewhere", false, true}}) {
        SCOPED_TRACE(c.plant);
        const std::string input = generated(c.plant);
        const std::string output = path(c.plant + "-out.xlsx");
        const auto report = deepen(input, output);
        EXPECT_EQ(report.formatsSkipped.empty(), c.formatsRun) << report.formatsSkipped;
        EXPECT_EQ(report.stringsSkipped.empty(), c.stringsRun) << report.stringsSkipped;
        EXPECT_EQ(part(input, "xl/styles.xml") == part(output, "xl/styles.xml"), !c.formatsRun);
        EXPECT_EQ(part(input, "xl/sharedStrings.xml") == part(output, "xl/sharedStrings.xml"),
                  !c.stringsRun);
        if (c.plant != "bad-string") {
            EXPECT_EQ(compare(input, output, !c.stringsRun), "OK\n");
        }
    }
}

}  // namespace
