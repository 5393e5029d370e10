// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>

#include "files/TempWorkbook.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

TEST(TempWorkbook, TakesTheExtensionFromTheFileNameOnly) {
    EXPECT_EQ(fileExtension("/home/john.doe/Budget.XLSX"), "XLSX");
    EXPECT_EQ(fileExtension("/home/john.doe/Budget"), "");
    EXPECT_EQ(fileExtension("/home/q/Q1.2013.report.xls"), "xls");
    EXPECT_EQ(fileExtension("/home/q/name."), "");
}

TEST(TempWorkbook, DrawsEightDigitsOneToNine) {
    const QRegularExpression form(QStringLiteral("^/tmp/x/tavrin[1-9]{8}\\.xls$"));
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        const QString name = drawTempWorkbookName(QStringLiteral("/tmp/x"), QStringLiteral("xls"));
        EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
        names.insert(name);
    }
    EXPECT_GT(names.size(), 190);  // names drawn in one clock tick still differ
    EXPECT_EQ(drawTempWorkbookName(QStringLiteral("/t"), QString()).size(), 17);
}

TEST(TempWorkbook, ClaimsOnlyNamesNobodyHoldsAndKeepsThemPrivate) {
    test::TempDir dir;
    const QString fresh = dir.file("tavrin11111111.xlsx");
    ASSERT_TRUE(claimTempWorkbook(fresh));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(claimTempWorkbook(fresh));  // never reused

    // A planted link is neither followed nor reused.
    const QString target = dir.file("victim.xlsx");
    const QString link = dir.file("tavrin22222222.xlsx");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(claimTempWorkbook(link));
    EXPECT_FALSE(QFile::exists(target));

    EXPECT_THROW(claimTempWorkbook(dir.file("no/such/folder/tavrin1.xls")), Failure);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// A record as a run writes it; `holder` keeps it locked as a live run does.
QString writeRecord(const test::TempDir& dir, const QString& name, const QStringList& lines) {
    return dir.write(name, (lines.join('\n') + '\n').toLocal8Bit());
}

TEST(TempWorkbookRegistry, RemovesWhatEndedRunsLeftAndNothingElse) {
    test::TempDir temp, out;
    const QString left = temp.write("tavrin11111111.xlsx", "killed run's workbook");
    const QString saving = temp.write("tavrin11111111.xlsx.Ab12Cd", "its save temporary");
    const QString shared = temp.write("tavrin22222222.xlsx", "a live run's workbook");
    const QString target = out.write("a-reduced.xlsx", "an output: stays");
    const QString partial = out.write("a-reduced.xlsx.Zz9Yy8", "a half-written output");
    const QString unrelated = out.write("a-reduced.xlsx.notours", "not a save temporary");
    const QString precious = temp.write("precious.txt", "precious");
    const QString link = temp.file("tavrin33333333.xlsx");
    ASSERT_TRUE(QFile::link(precious, link));

    writeRecord(temp, "tessaline-run-aaaaaa",
                {"T " + left, "T " + shared, "T " + link, "S " + target, "garbage line"});
    const QString live = writeRecord(temp, "tessaline-run-bbbbbb", {"T " + shared});
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QStringList removed = removeLeftoversOfEndedRuns(temp.path());
    QStringList expected{partial, left, saving};
    removed.sort();
    expected.sort();
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(QFile::exists(shared));  // named by a live run
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_TRUE(QFileInfo(link).isSymLink());  // a link is never the program's file
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_FALSE(QFile::exists(temp.file("tessaline-run-aaaaaa")));
    EXPECT_TRUE(QFile::exists(live));

    ::close(fd);  // the live run ends without cleaning up
    EXPECT_EQ(removeLeftoversOfEndedRuns(temp.path()), QStringList{shared});
    EXPECT_FALSE(QFile::exists(live));
}

// The killed run of the next test: a process of its own (a fork would share
// this process's record), told what to claim by the environment.
TEST(TempWorkbookRegistry, ClaimAndGetKilled) {
    const QByteArray claim = qgetenv("TESS_CLAIM_AND_GET_KILLED");
    if (!claim.isEmpty()) {
        claimTempWorkbook(QFile::decodeName(claim));
        ::raise(SIGKILL);
    }
}

// A run killed outright: the next one finds its temporary workbook by its
// record and removes it.
TEST(TempWorkbookRegistry, TheNextRunRemovesAKilledRunsWorkbooks) {
    test::TempDir temp;
    const QString claimed = temp.file("tavrin44444444.xlsx");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", QFile::encodeName(temp.path()).constData(), 1);
        ::setenv("TESS_CLAIM_AND_GET_KILLED", QFile::encodeName(claimed).constData(), 1);
        char filter[] = "--gtest_filter=TempWorkbookRegistry.ClaimAndGetKilled";
        char name[] = "reduce_tests";
        char* argv[] = {name, filter, nullptr};
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_TRUE(QFile::exists(claimed));
    EXPECT_EQ(removeLeftoversOfEndedRuns(temp.path()), QStringList{claimed});
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

// Closing the window in the middle of a run ends the program on the spot:
// its end must take the run's files and record with it.
TEST(TempWorkbookRegistry, TheProgramsEndRemovesItsRecordAndWhatItRecorded) {
    closeRunRecord();  // a record begun in the real temporary folder by an earlier test
    test::TempDir temp, out;
    const QByteArray before = qgetenv("TMPDIR");
    ::setenv("TMPDIR", QFile::encodeName(temp.path()).constData(), 1);
    const QString claimed = temp.file("tavrin55555555.xlsx");
    ASSERT_TRUE(claimTempWorkbook(claimed));
    const QString target = out.write("a-reduced.xlsx", "an earlier output: stays");
    recordSaveTarget(target);
    const QString partial = out.write("a-reduced.xlsx.Qq1Ww2", "half written");
    EXPECT_EQ(QDir(temp.path()).entryList({"tessaline-run-*"}, QDir::Files).size(), 1);

    closeRunRecord();
    if (before.isNull()) {
        ::unsetenv("TMPDIR");
    } else {
        ::setenv("TMPDIR", before.constData(), 1);
    }

    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_TRUE(QFile::exists(target));
}

// The killed run of the next test: saving to a relative output folder from
// the folder the environment names, with a half-written output left there.
TEST(TempWorkbookRegistry, SaveRelativeAndGetKilled) {
    const QByteArray folder = qgetenv("TESS_SAVE_RELATIVE_AND_GET_KILLED");
    if (!folder.isEmpty()) {
        ASSERT_EQ(::chdir(folder.constData()), 0);
        recordSaveTarget(QStringLiteral("out/big-reduced.xls"));
        QFile partial(QStringLiteral("out/big-reduced.xls.Ab12Cd"));
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.close();
        ::raise(SIGKILL);
    }
}

// A killed run's record names its files wherever the next run is started:
// the next run removes the real leftover and never a file of the same
// pattern in its own folder.
TEST(TempWorkbookRegistry, AKilledRunsRelativeOutputIsFoundFromAnotherFolder) {
    test::TempDir temp, first, second;
    const QString leftover = first.write("out/big-reduced.xls.Ab12Cd");
    QFile::remove(leftover);
    const QString users = second.write("out/big-reduced.xls.backup", "the user's backup");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", QFile::encodeName(temp.path()).constData(), 1);
        ::setenv("TESS_SAVE_RELATIVE_AND_GET_KILLED", QFile::encodeName(first.path()).constData(),
                 1);
        char filter[] = "--gtest_filter=TempWorkbookRegistry.SaveRelativeAndGetKilled";
        char name[] = "files_tests";
        char* argv[] = {name, filter, nullptr};
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_TRUE(QFile::exists(leftover));

    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(second.path()));
    const QStringList removed = removeLeftoversOfEndedRuns(temp.path());
    QDir::setCurrent(started);
    EXPECT_EQ(removed, QStringList{leftover});
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(users));
}

}  // namespace
}  // namespace tess
