// SPDX-License-Identifier: Apache-2.0
// Trims real and generated workbooks through the engine, then has an
// independent reader (openpyxl and Python's own zip and XML readers) compare
// each output with its input: see compare_workbooks.py for what is compared.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "enginetrim/TrimDriver.h"
#include "enginetrim/TrimReportJson.h"
#include "tests/engine/fidelity/FidelitySupport.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tess::test;

struct Case {
    fs::path input;
    std::string format;
};

// gtest prints the file rather than the raw bytes of a parameter.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.input;
}

bool isOoxmlWorkbook(const std::string& format) {
    return format == "xlsx" || format == "xlsm" || format == "xltx" || format == "xltm";
}

// The bundled workbooks (tests/data), then those of the shared corpus beside
// the project that are not bundled, then generated bloated ones.
std::vector<Case> workbooksToTrim() {
    std::vector<Case> cases;
    // Bundled files named like workbooks that are none: the broken-input
    // table checks how they are refused.
    const std::set<std::string> notWorkbooks = {"openpyxl-null_file.xlsx",
                                                "poi-protected_passtika.xlsx"};
    std::set<std::string> bundled;
    for (const auto& f : filesIn(tess::test::sourceFile("tests/data"))) {
        const std::string format = f.extension().string().substr(1);
        if (isOoxmlWorkbook(format) && !notWorkbooks.contains(f.filename().string())) {
            cases.push_back({f, format});
            bundled.insert(f.filename().string());
        }
    }
    for (const auto& f : corpusFiles()) {
        if (isOoxmlWorkbook(f.format) && !bundled.contains(f.name)) {
            cases.push_back({fs::path(TESS_CORPUS_DIR) / f.name, f.format});
        }
    }
    for (const auto& f : filesIn(TESS_BLOATED_DIR)) {
        cases.push_back({f, "xlsx"});
    }
    return cases;
}

// Files the engine may refuse instead of trimming, with what the refusal must say.
const std::map<std::string, std::vector<std::string>> kMayRefuse = {
    // Its shared strings declare entities; refusing such XML is the safe answer.
    {"poi-poc-xmlbomb-empty.xlsx", {"document type", "DTD", "entit"}},
    {"poi-SimpleStrict.xlsx", {"strict"}},
};

bool mentionsAny(const std::string& text, const std::vector<std::string>& phrases) {
    for (const auto& p : phrases) {
        if (containsNoCase(text, p)) {
            return true;
        }
    }
    return false;
}

class Fidelity : public testing::TestWithParam<Case> {};

TEST_P(Fidelity, TrimmedCopyKeepsEverythingButTheSurplus) {
    const fs::path input = GetParam().input;
    const std::string name = input.filename().string();
    const std::string before = readFile(input);
    tess::test::TempDir tmp;
    const fs::path output =
        fs::path(tmp.path().toStdString()) / ("trimmed" + input.extension().string());

    enginetrim::TrimReport report;
    try {
        report = enginetrim::trimWorkbook(input.string(), output.string());
    } catch (const automation::Error& e) {
        const auto allowed = kMayRefuse.find(name);
        ASSERT_NE(allowed, kMayRefuse.end())
            << "the engine could not trim " << name << ": " << e.what();
        EXPECT_TRUE(mentionsAny(e.what(), allowed->second)) << e.what();
        EXPECT_TRUE(containsNoCase(e.what(), name))
            << "the description names no file: " << e.what();
        EXPECT_EQ(readFile(input), before) << "the input changed";
        return;
    }
    EXPECT_EQ(readFile(input), before) << "the input changed";
    // Saving goes through a temporary file renamed into place: nothing else is left behind.
    EXPECT_EQ(filesIn(output.parent_path()), std::vector<fs::path>{output});

    const fs::path reportFile = output.parent_path() / "report.json";
    std::ofstream(reportFile) << enginetrim::toJson(report);
    const auto check =
        runScript(fs::path(TESS_SOURCE_DIR) / "tests/engine/fidelity/compare_workbooks.py",
                  {input.string(), output.string(), reportFile.string()});
    EXPECT_EQ(check.status, 0) << check.output;

    if (name == "protected-sheet.xlsx") {
        ASSERT_EQ(report.sheets.size(), 1u);
        EXPECT_TRUE(containsNoCase(report.sheets[0].refused, "protect"))
            << report.sheets[0].refused;
    }
}

INSTANTIATE_TEST_SUITE_P(Workbooks, Fidelity, testing::ValuesIn(workbooksToTrim()),
                         [](const testing::TestParamInfo<Case>& p) {
                             return testName(p.param.input.filename().string(), p.index);
                         });

// Corpus files outside the OOXML family: opening fails with a description that
// names the file and says what is wrong with it.
struct Refusal {
    CorpusFile file;
    std::vector<std::string> phrases;
};

// gtest prints the file rather than the raw bytes of a parameter.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.file.name;
}

std::vector<Refusal> corpusRefusals() {
    std::vector<Refusal> out;
    for (const auto& f : corpusFiles()) {
        // Binary workbooks are reduced: their own tests compare them with LibreOffice.
        if (isOoxmlWorkbook(f.format) || f.format == "xlsb") {
            continue;
        }
        std::vector<std::string> phrases;
        if (f.format == "ooxml-encrypted") {
            phrases = {"password-protected"};
        } else if (f.format == "xls-biff2" || f.format == "xls-biff3" || f.format == "xls-biff4") {
            // Bare BIFF streams of the oldest versions, without a compound file around them.
            phrases = {"legacy", "not a workbook"};
        } else if (f.format == "xls" || f.format == "xls-biff5" || f.format == "xlt") {
            continue;  // reduced or refused: the .xls sweep (tests/engine/xls) checks them
        } else if (f.format == "cfb-broken") {
            phrases = {"compound file", "sector", "directory", "header"};
        } else {
            phrases = {"not a workbook", "damaged or truncated"};
        }
        out.push_back({f, phrases});
    }
    return out;
}

// The description with the file's own name taken out, so a phrase cannot match the name.
std::string withoutName(std::string text, const std::string& name) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
        text.erase(at, name.size());
    }
    return text;
}

class CorpusRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CorpusRefusal, OpenFailsWithADescription) {
    const fs::path input = fs::path(TESS_CORPUS_DIR) / GetParam().file.name;
    const std::string before = readFile(input);
    tess::test::TempDir tmp;
    try {
        enginetrim::trimWorkbook(input.string(), tmp.file("out.xlsx").toStdString());
        ADD_FAILURE() << "a " << GetParam().file.format << " file was opened as a workbook";
    } catch (const automation::Error& e) {
        const std::string name = input.filename().string();
        EXPECT_TRUE(containsNoCase(e.what(), name))
            << "the description names no file: " << e.what();
        const std::string rest = withoutName(withoutName(e.what(), input.string()), name);
        EXPECT_TRUE(mentionsAny(rest, GetParam().phrases)) << e.what();
    }
    EXPECT_EQ(readFile(input), before) << "the input changed";
    EXPECT_FALSE(fs::exists(tmp.file("out.xlsx").toStdString()));
}

// Without the shared corpus there is nothing to instantiate: say so instead.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusRefusal);
TEST(CorpusRefusals, NeedTheSharedCorpus) {
    if (corpusFiles().empty()) {
        GTEST_SKIP() << "no shared corpus at " << TESS_CORPUS_DIR
                     << ": its refusals are not checked (tests/engine/BrokenInputTest.cpp "
                        "checks the bundled broken files)";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRefusal, testing::ValuesIn(corpusRefusals()),
                         [](const testing::TestParamInfo<Refusal>& p) {
                             return testName(p.param.file.name, p.index);
                         });

}  // namespace
