// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "filelist/FilePattern.h"
#include "tests/filelist/QtPrinters.h"

using tess::FilePattern;

namespace {
bool match(const char* pattern, const char* name) {
    return FilePattern(QString::fromUtf8(pattern)).matches(QString::fromUtf8(name));
}
}  // namespace

TEST(FilePattern, ExtensionPatternsIgnoreCase) {
    EXPECT_TRUE(match("*.xl*", "Book1.xls"));
    EXPECT_TRUE(match("*.xl*", "Book1.XLSX"));
    EXPECT_TRUE(match("*.XL*", "book1.xlsm"));
    EXPECT_TRUE(match("*.xl*", "report.2024.xlsx"));
    EXPECT_FALSE(match("*.xl*", "Book1.csv"));
    EXPECT_FALSE(match("*.xl*", "xlsx"));
    EXPECT_TRUE(match("*.txt", "Ärger.TXT"));
    EXPECT_FALSE(match("*.txt", "notes.txt.bak"));
}

TEST(FilePattern, StarDotStarMatchesEveryNameEvenWithoutADot) {
    for (const char* name : {"README", "a.b", ".hidden", "x.y.z", "~$Book.xlsx"}) {
        EXPECT_TRUE(match("*.*", name)) << name;
    }
    EXPECT_TRUE(match("*", "README"));
}

TEST(FilePattern, QuestionMarkIsOneCharacterOrNoneBeforeADot) {
    EXPECT_TRUE(match("Book?.xls", "Book1.xls"));
    EXPECT_TRUE(match("Book?.xls", "Book.xls"));
    EXPECT_FALSE(match("Book?.xls", "Book12.xls"));
    EXPECT_TRUE(match("*.xl?", "a.xls"));
    EXPECT_FALSE(match("*.xl?", "a.xlsx"));
}

TEST(FilePattern, OddAnswersMatchLiterallyOrNotAtAll) {
    // The extension is used as typed: a leading dot or a "/" in it is not
    // repaired, it just finds nothing.
    EXPECT_FALSE(match("*..xls", "a.xls"));
    EXPECT_FALSE(match("*.xl/s", "a.xl/s"));
    EXPECT_TRUE(match("*.[x]", "a.[X]"));
    // A long run of stars stays quick.
    EXPECT_FALSE(match("*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a').c_str()));
}
