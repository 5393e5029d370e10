// SPDX-License-Identifier: Apache-2.0
// Reading real compound files: everything the engine reads must match what olefile reads.
#include <gtest/gtest.h>

#include <filesystem>

#include <QTemporaryDir>

#include "engine/bytes/Utf16.h"
#include "engine/cfb/Names.h"
#include "tests/engine/cfb/CfbTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DataFile.h"

using namespace tess::test;
using engine::cfb::CompoundFile;
using tess::test::runCommand;

namespace {

const char* const kFixtures[] = {"poi-SimpleMacro.xls", "calamine-merged_range.xls",
                                 "sheetjs-pivot_table_test.xls", "poi-testEXCEL_95.xls",
                                 "simple-macro-v4.xls"};

void expectReadsLikeOlefile(const std::string& path) {
    SCOPED_TRACE(path);
    // More than one entry is required, so a view that lists only the root does not pass.
    const View ole = oleView(path);
    ASSERT_GT(ole.size(), 1u);
    try {
        const CompoundFile file = CompoundFile::open(path);
        EXPECT_EQ(engineView(file, ole), ole);
    } catch (const engine::EngineError& e) {
        // Reported without stopping, so the remaining fixtures in a loop are still compared.
        ADD_FAILURE() << e.what();
    }
}

TEST(CompoundFileRead, ReadsEntriesAndStreamsAsOlefileDoes) {
    for (const char* name : kFixtures) {
        expectReadsLikeOlefile(dataFile(name));
    }
}

// A file only large and old ones are: its allocation table's index runs on in
// two sectors of its own, and the high half of each version 3 size is garbage.
TEST(CompoundFileRead, ReadsALargeOldFileAsOlefileDoes) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("old-large.xls").toStdString();
    runCommand("/usr/bin/python3 " +
               tess::test::quoted(tess::test::sourceFile("tests/engine/cfb/make_old_large.py")) +
               " " + tess::test::quoted(path));
    const std::string bytes = readFile(path);
    // Two or more index sectors mean the header's 109 slots plus at least one full index sector
    // were needed.
    ASSERT_GE(get32(bytes, 72), 2u) << "the generator wrote fewer than two index sectors";
    expectReadsLikeOlefile(path);
    const CompoundFile file = CompoundFile::open(path);
    // 17 MiB and 100 bytes fits in the size field's low half, so reading a nonzero high half along
    // with it would show up here.
    EXPECT_EQ(file.entries()[*file.child(0, u"Workbook")].size, 17u * 1024 * 1024 + 100);
}

// Every compound file of the shared corpus, when it is there.
TEST(CompoundFileRead, ReadsTheCorpusAsOlefileDoes) {
    const std::string dir = corpusDir();
    if (dir.empty()) {
        // An empty path from corpusDir means there is no corpus, and the test is skipped rather
        // than failed.
        GTEST_SKIP() << "no shared corpus beside the project";
    }
    int read = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir)) {
        const std::string path = item.path().string();
        // A prefix test at position 0 for the compound file signature. Files without it are not
        // compound files and are passed over.
        if (readFile(path).rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) != 0) {
            continue;
        }
        if (path.find("clusterfuzz") != std::string::npos) {
            continue;  // damaged on purpose; the damaged-file tests cover such files
        }
        expectReadsLikeOlefile(path);
        ++read;
    }
    // Fewer than 21 files read means the corpus was not really covered.
    EXPECT_GT(read, 20);
}

TEST(CompoundFileRead, FindsChildrenAsTheFormatComparesNames) {
    const CompoundFile file = CompoundFile::open(dataFile("poi-SimpleMacro.xls"));
    // Names match without regard to case, and the stored name comes back as the file spells it.
    const auto workbook = file.child(0, u"WORKBOOK");
    ASSERT_TRUE(workbook);
    EXPECT_EQ(file.entries()[*workbook].name, u"Workbook");
    const auto project = file.child(0, u"_vba_project_cur");
    ASSERT_TRUE(project);
    const auto vba = file.child(*project, u"Vba");
    ASSERT_TRUE(vba);
    EXPECT_TRUE(file.child(*vba, u"dir"));
    // Only direct children count, and a stream has none.
    EXPECT_FALSE(file.child(0, u"dir"));
    EXPECT_FALSE(file.child(*workbook, u"dir"));
    EXPECT_FALSE(file.child(0, u"Workbook2"));
    // An id past the last entry yields no child rather than an exception.
    EXPECT_FALSE(file.child(file.entries().size(), u"Workbook"));
}

TEST(CompoundFileRead, ComparesNamesBeyondAsciiWithoutRegardToCase) {
    using engine::cfb::sameName;
    // Case folding goes beyond Latin-1: ÿ pairs with Ÿ (U+0178), and both σ and final ς match Σ.
    EXPECT_TRUE(sameName(u"\u00fcbersicht \u00ff", u"\u00dcBERSICHT \u0178"));
    EXPECT_TRUE(
        sameName(u"\u03c3\u03c2\u0431\u0451\u0105\u013e", u"\u03a3\u03a3\u0411\u0401\u0104\u013d"));
    // 0xF7 and 0xD7 lie 0x20 apart like letter pairs, but they are not letters and must not match.
    EXPECT_FALSE(sameName(u"\u00f7", u"\u00d7"));  // division and multiplication signs
    EXPECT_FALSE(sameName(u"Book", u"Books"));
}

TEST(CompoundFileRead, RefusesToReadWhatIsNotAStream) {
    const CompoundFile file = CompoundFile::open(dataFile("poi-SimpleMacro.xls"));
    // The root, a storage, and an id one past the end: each must be refused as not allowed.
    for (const std::size_t id :
         {std::size_t{0}, *file.child(0, u"_VBA_PROJECT_CUR"), file.entries().size()}) {
        try {
            file.readStream(id);
            ADD_FAILURE() << "read entry " << id;
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), engine::ErrorKind::NotAllowed);
        }
    }
}

TEST(CompoundFileRead, NamesForMessagesAreUtf8) {
    EXPECT_EQ(engine::utf16ToUtf8(u"Workbook"), "Workbook");
    EXPECT_EQ(engine::utf16ToUtf8(u"\u00c9t\u00e9 \u65e5"), "\u00c9t\u00e9 \u65e5");
    EXPECT_EQ(engine::utf16ToUtf8(u"\U0001F600"), "\U0001F600");
    // A lone high surrogate becomes U+FFFD, and the character after it survives.
    EXPECT_EQ(engine::utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\uFFFDx");
}

}  // namespace
