// SPDX-License-Identifier: Apache-2.0
// The copy behind "Save Results" and tessaline-cli under failing writes,
// full disks, links and private inputs.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>

#include "files/SaveResults.h"
#include "kernel/Failure.h"
#include "tests/support/FaultySave.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

using test::TempDir;

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The failure's description, and its kind in `kind` when asked.
QString copyError(const QString& source, const QString& target, const QString& workbook,
                  const test::FaultySave* fault = nullptr, std::string* kind = nullptr) {
    try {
        const auto installed = fault ? fault->install() : nullptr;
        copyReplacing(source, target, workbook);
    } catch (const Failure& e) {
        if (kind) {
            *kind = errors::kindCode(e.kind());
        }
        return e.description();
    }
    return {};
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(CopyReplacing, AFailedWriteIsReportedAndKeepsTheEarlierOutput) {
    TempDir dir;
    const QString workbook = dir.write("in/Budget.xlsx", "original");
    // Small copies sat in a buffer whose failed flush went unreported; a
    // failure at the very first byte and one part way are both seen.
    for (const qsizetype size : {qsizetype{5}, qsizetype{3 << 20}}) {
        const QString source = dir.write("temp/reduced", QByteArray(size, 'r'));
        for (const std::size_t budget : {std::size_t{0}, std::size_t{3}, std::size_t{1 << 20}}) {
            const QString target = dir.file("out/Budget-reduced.xlsx");
            dir.write("out/Budget-reduced.xlsx", "earlier output");
            const auto fault = test::FaultySave::writesFailAfter(budget);
            std::string kind;
            const QString error = copyError(source, target, workbook, &fault, &kind);
            if (budget >= static_cast<std::size_t>(size)) {
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                EXPECT_EQ(contents(target).size(), size);
                continue;
            }
            EXPECT_TRUE(error.contains(workbook)) << error.toStdString();
            EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
            EXPECT_EQ(kind, "write_failed");
            EXPECT_EQ(contents(target), "earlier output");
            EXPECT_EQ(filesIn(dir.file("out")), QStringList{"Budget-reduced.xlsx"});
        }
    }
    // Without an earlier output nothing at all is left under the name.
    QFile::remove(dir.file("out/Budget-reduced.xlsx"));
    const auto fault = test::FaultySave::writesFailAfter(10);
    EXPECT_FALSE(
        copyError(dir.file("temp/reduced"), dir.file("out/Budget-reduced.xlsx"), workbook, &fault)
            .isEmpty());
    EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());
}

// A small file system that really fills up: the flush, fsync and close are
// where some file systems first say so.
class FullDisk : public testing::Test {
  protected:
    void SetUp() override {
        mountPoint_ = dir_.mkdir("small");
        if (::mount("tmpfs", QFile::encodeName(mountPoint_).constData(), "tmpfs", 0, "size=64k") !=
            0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the failing writer above covers the same paths";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
        }
    }
    TempDir dir_;
    QString mountPoint_;
    bool mounted_ = false;
};

TEST_F(FullDisk, IsReportedWithTheSystemsReasonAndLeavesNothingBehind) {
    const QString workbook = dir_.write("Budget.xlsx", "original");
    const QString target = mountPoint_ + "/Budget-reduced.xlsx";
    // Filling the disk but 8 KB, as the attack runs did.
    QFile filler(mountPoint_ + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(56 << 10, 'f'));
    filler.close();

    for (const int size : {4 << 10, 16 << 10, 200 << 10}) {
        const QString source = dir_.write("reduced", QByteArray(size, 'r'));
        const QString error = copyError(source, target, workbook);
        if (size == 4 << 10) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(contents(target).size(), size);  // the earlier output of the next rounds
            continue;
        }
        EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
        EXPECT_TRUE(error.contains(workbook)) << error.toStdString();
        EXPECT_EQ(contents(target).size(), 4 << 10);
        EXPECT_EQ(filesIn(mountPoint_), (QStringList{"Budget-reduced.xlsx", "filler"}));
    }
}

TEST(CopyReplacing, ALinkAtTheOutputIsReplacedNotWrittenThrough) {
    TempDir dir;
    const QString workbook = dir.write("in/a.xlsx", "original");
    const QString source = dir.write("temp/reduced", "reduced copy");
    const QString other = dir.write("elsewhere/precious.txt", "precious");
    const QString target = dir.file("out/a-reduced.xlsx");
    QDir().mkpath(dir.file("out"));
    ASSERT_TRUE(QFile::link(other, target));
    EXPECT_TRUE(copyError(source, target, workbook).isEmpty());
    EXPECT_EQ(contents(other), "precious");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(contents(target), "reduced copy");

    // A dangling link creates nothing where it points.
    QFile::remove(target);
    const QString nowhere = dir.file("elsewhere/new.xlsx");
    ASSERT_TRUE(QFile::link(nowhere, target));
    EXPECT_TRUE(copyError(source, target, workbook).isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(contents(target), "reduced copy");
}

TEST(CopyReplacing, TheOutputIsNoMoreReadableThanTheWorkbook) {
    TempDir dir;
    const QString source = dir.write("temp/reduced", "reduced copy");
    const mode_t umaskMode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
        const QString workbook = dir.write("in/a.xlsx", "original");
        ASSERT_EQ(::chmod(QFile::encodeName(workbook).constData(), mode), 0);
        const QString target = dir.file("out/a-reduced.xlsx");
        dir.write("out/a-reduced.xlsx", "earlier, readable by all");
        ::chmod(QFile::encodeName(target).constData(), 0644);
        EXPECT_TRUE(copyError(source, target, workbook).isEmpty());
        EXPECT_EQ(modeOf(target), mode & umaskMode) << std::oct << mode;
    }
}

// A reduced copy that cannot be read back is a failure to read, not to write:
// gone, or failing part way through.
TEST(CopyReplacing, AReducedCopyThatCannotBeReadBackNamesTheWorkbookAndIsUnreadable) {
    TempDir dir;
    const QString workbook = dir.write("in/a.xlsx", "original");
    std::string kind;
    const QString error =
        copyError(dir.file("gone"), dir.file("a-reduced.xlsx"), workbook, nullptr, &kind);
    EXPECT_TRUE(error.contains(workbook)) << error.toStdString();
    EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();
    EXPECT_EQ(kind, "cannot_read");
    EXPECT_FALSE(QFile::exists(dir.file("a-reduced.xlsx")));

    const auto fault = test::FaultySave::stepFails(checkedsave::Step::ReadSource, EIO);
    const QString source = dir.write("temp/reduced", QByteArray(1 << 20, 'r'));
    const QString read = copyError(source, dir.file("a-reduced.xlsx"), workbook, &fault, &kind);
    EXPECT_TRUE(read.contains(workbook)) << read.toStdString();
    EXPECT_EQ(kind, "cannot_read");
    EXPECT_FALSE(QFile::exists(dir.file("a-reduced.xlsx")));
}

}  // namespace
}  // namespace tess
