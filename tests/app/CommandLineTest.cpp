// SPDX-License-Identifier: Apache-2.0
// The command lines of both programs: --help and --version as GNU programs
// answer them, and the window program's paths.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "app/startup/CommandLine.h"
#include "kernel/Failure.h"

namespace {

struct Ran {
    int exitCode = -1;
    QString out, err;
};

// Runs a program of the build without any display to reach, so an answer
// that needed one would fail here.
Ran runWithoutDisplay(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESS_PROGRAM_DIR "/") + program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

TEST(CommandLine, BothProgramsPrintOneVersionLineAndTheirUsage) {
    for (const QString& program : {QStringLiteral("tessaline"), QStringLiteral("tessaline-cli")}) {
        const Ran version = runWithoutDisplay(program, {QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        EXPECT_EQ(version.out.toStdString(),
                  (program + QStringLiteral(" (Tessaline) " TESS_TEST_VERSION "\n")).toStdString());
        EXPECT_TRUE(version.err.isEmpty());
        for (const QString& help : {QStringLiteral("-h"), QStringLiteral("--help")}) {
            const Ran usage = runWithoutDisplay(program, {help});
            EXPECT_EQ(usage.exitCode, 0) << program.toStdString() << ' ' << help.toStdString();
            EXPECT_TRUE(usage.out.startsWith(QStringLiteral("Usage: ") + program + u' '));
            EXPECT_TRUE(usage.out.contains(QStringLiteral("--version")));
        }
    }
}

TEST(CommandLine, HelpAndVersionAnswerBeforeAnyWindowUpToADoubleDash) {
    using tess::EarlyAnswer;
    EXPECT_EQ(tess::earlyAnswer({"a.xlsx", "--version"}), EarlyAnswer::Version);
    EXPECT_EQ(tess::earlyAnswer({"-h", "--version"}), EarlyAnswer::Help);
    EXPECT_EQ(tess::earlyAnswer({"--", "--help"}), EarlyAnswer::None);
    EXPECT_EQ(tess::earlyAnswer({"-platform", "offscreen", "a.xlsx"}), EarlyAnswer::None);
}

TEST(CommandLine, PathsAreMadeAbsoluteAsADropNamesThem) {
    EXPECT_EQ(tess::startupPaths({"a b.xlsx", "./sub//c.xls", "/abs/d.xlsb", "../up.xlsx",
                                  "folder/", "--", "-dash.xlsx", ""},
                                 "/home/u"),
              (QStringList{"/home/u/a b.xlsx", "/home/u/sub/c.xls", "/abs/d.xlsb",
                           "/home/u/../up.xlsx", "/home/u/folder/", "/home/u/-dash.xlsx"}));
    EXPECT_TRUE(tess::startupPaths({}, "/home/u").isEmpty());
    EXPECT_THROW(tess::startupPaths({"--frobnicate", "a.xlsx"}, "/"), tess::Failure);
}
