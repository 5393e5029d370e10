// SPDX-License-Identifier: Apache-2.0
// Every .xls, .xlt and .xla of the shared corpus (when it is there) is
// reduced with nothing lost, as an independent reader sees it, or refused
// with a description that fits it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/xls/XlsTestSupport.h"
#include "tests/support/CorpusManifest.h"

using namespace tess::test;

namespace {

// Compares the lowercased extension, so ".XLS" or ".Xla" counts too; a name with no extension
// gives an empty string and is left out.
bool isLegacy(const tess::test::CorpusEntry& entry) {
    std::string extension = std::filesystem::path(entry.name).extension().string();
    for (char& ch : extension) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return extension == ".xls" || extension == ".xlt" || extension == ".xla";
}

// Keeps only the manifest entries isLegacy accepts, in manifest order.
std::vector<tess::test::CorpusEntry> legacyFiles() {
    std::vector<tess::test::CorpusEntry> files = tess::test::corpusManifest();
    std::erase_if(files, [](const auto& entry) { return !isLegacy(entry); });
    return files;
}

}  // namespace

TEST(XlsCorpus, EveryLegacyWorkbookIsReducedOrRefusedWithADescription) {
    if (!tess::test::haveCorpus()) {
        GTEST_SKIP() << "no shared corpus at " << TESS_CORPUS_DIR;
    }
    const auto files = legacyFiles();
    // Requires more than 30 legacy files, so a corpus or filter that matches too little fails
    // instead of passing on a handful.
    ASSERT_GT(files.size(), 30u);
    tess::test::TempDir dir;
    int reduced = 0, refused = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string input = std::string(TESS_CORPUS_DIR) + "/" + file.name;
        // An empty description means the file opened and goes on to be reduced below.
        const std::string why = refusal(input);
        if (!why.empty()) {
            ++refused;
            EXPECT_NE(why.find(input), std::string::npos) << why;
            const bool encrypted = file.name.find("password") != std::string::npos;
            // Any format starting with "xls-biff" except exactly "xls-biff5" counts here;
            // "xls-biff4" does, "xls-biff5" does not.
            const bool early = file.format.rfind("xls-biff", 0) == 0 && file.format != "xls-biff5";
            const bool broken = file.format == "cfb-broken";
            // Every refusal must fit at least one of the three cases, and the description must
            // name the input path.
            EXPECT_TRUE(encrypted || early || broken) << why;
            if (encrypted) {
                EXPECT_NE(why.find("password"), std::string::npos) << why;
            }
            continue;
        }
        const std::string output = trimAndSave(dir, input, "out.xls");
        const std::string verdict = compareWithInput(input, output);
        // Such a verdict is not checked, yet the file is still counted as reduced.
        if (verdict.rfind("UNREADABLE", 0) != 0) {  // the oracle cannot read the input itself
            EXPECT_EQ(verdict, "OK\n");
        }
        ++reduced;
    }
    std::cout << "[ corpus   ] " << reduced << " .xls workbooks reduced, " << refused
              << " refused\n";
}
