// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QLocale>

#include "files/FileSize.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

class FileSizeTest : public testing::Test {
  protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(FileSizeTest, RendersSizesInPowersOf1024) {
    const std::int64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
    const std::vector<std::pair<std::int64_t, QString>> table = {
        {-5, ""},
        {0, ""},
        {1, ""},
        {2, "2 Bytes"},
        {1000, "1,000 Bytes"},
        {1023, "1,023 Bytes"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},  // halfway rounds up
        {1537, "2 KB"},
        {MiB - 1, "1,024 KB"},
        {MiB, "1. MB"},
        {MiB * 3 / 2, "1.5 MB"},
        {MiB + MiB / 8, "1.13 MB"},  // 1.125: halfway rounds up
        {MiB * 1000 + MiB / 2, "1,000.5 MB"},
        {GiB, "1. GB"},
        {3 * GiB, "3. GB"},  // beyond 32 bits
        {5 * GiB + GiB / 4, "5.25 GB"},
    };
    for (const auto& [size, text] : table) {
        EXPECT_EQ(FormatSize(size).toStdString(), text.toStdString()) << size;
    }
}

TEST_F(FileSizeTest, FollowsTheUsersSeparators) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSize(1000), "1.000 Bytes");
    EXPECT_EQ(FormatSize(1024 * 1024 * 3 / 2), "1,5 MB");
    EXPECT_EQ(FormatSize(1024 * 1024 * 2), "2, MB");
}

TEST_F(FileSizeTest, MeasuresFilesAndGivesZeroForWhatCannotBeRead) {
    test::TempDir dir;
    EXPECT_EQ(ReadFileSize(dir.write("a.xlsx", QByteArray(1500, 'x'))), 1500);
    EXPECT_EQ(ReadFileSize(dir.file("missing.xlsx")), 0);
    EXPECT_EQ(ReadFileSize(dir.path()), 0);
    // A named pipe listed by mistake measures 0 instead of hanging the run.
    const QString pipe = dir.file("pipe.xlsx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(ReadFileSize(pipe), 0);
}

}  // namespace
}  // namespace tess
