// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "filelist/FileListModel.h"
#include "files/SaveResults.h"
#include "kernel/Failure.h"
#include "kernel/MainFormState.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Settings.h"
#include "results/OutputFolder.h"
#include "results/ResultsForm.h"
#include "tests/support/FaultySave.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

TEST(ReducedName, PutsReducedBeforeTheLastDot) {
    EXPECT_EQ(reducedName("Budget.xlsx"), "Budget-reduced.xlsx");
    EXPECT_EQ(reducedName("Q1.2013.report.xls"), "Q1.2013.report-reduced.xls");
    EXPECT_EQ(reducedName(".xlsx"), "-reduced.xlsx");
    EXPECT_EQ(reducedName("name."), "name-reduced.");
    EXPECT_EQ(reducedName("README"), "README-reduced");
}

class ResultsFormTest : public testing::Test {
  protected:
    ResultsFormTest() { setSettingsFile(settings.file("settings.ini")); }

    // One input row per name, each with its reduced temporary workbook.
    void addResult(const QString& inputName, const QByteArray& reduced) {
        const QString input = inputs.write("in/" + inputName, "original");
        files.append(input);
        const QString temp = temps.write(QString("tavrin%1.tmp").arg(files.count()), reduced);
        form.appendFile(temp);
    }
    QString output(const QString& name) const { return outputs.file(name); }
    QByteArray contents(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TempDir settings, inputs, temps, outputs;
    ScriptedDialogs dialogs;
    MainFormState form1;
    FileListModel files;
    ResultsForm form{form1, files};
};

TEST_F(ResultsFormTest, SaveResultsCopiesEveryRowUnderItsReducedName) {
    addResult("Report.final.xlsx", "one");
    addResult("plain", "two");
    for (const QString& folder : {outputs.path(), outputs.path() + "/"}) {
        form.Text1_Change(folder);
        form.PushButton6_Click();
        EXPECT_EQ(contents(output("Report.final-reduced.xlsx")), "one");
        EXPECT_EQ(contents(output("plain-reduced")), "two");
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Done.", "Done."}));
    EXPECT_EQ(contents(files.text(1)), "original");
    EXPECT_EQ(QDir(outputs.path()).entryList(QDir::Files).size(), 2);  // no leftovers
}

TEST_F(ResultsFormTest, SaveResultsReportsAMissingWorkbookAndCopiesTheRest) {
    addResult("a.xlsx", "A");
    addResult("b.xlsx", "B");
    QFile::remove(form.mColFiles()[0]);
    QFile::remove(output("a-reduced.xlsx"));
    form.Text1_Change(outputs.path());
    form.PushButton6_Click();

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("Form2.PushButton6_Click at line 130"));
    // The user's workbook and the target are named, not the temporary copy.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Cannot save the reduced copy of %1 as %2 (")
            .arg(files.text(1), output("a-reduced.xlsx"))))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialogs.messages[0].text.contains("tavrin"));
    EXPECT_EQ(dialogs.messages[1].text, "1 of 2 reduced workbooks saved.");
    EXPECT_EQ(dialogs.messages[1].title, "Tessaline");
    EXPECT_FALSE(QFile::exists(output("a-reduced.xlsx")));
    EXPECT_EQ(contents(output("b-reduced.xlsx")), "B");
}

TEST_F(ResultsFormTest, SaveResultsNeverSaysDoneWhenNoCopyWasSaved) {
    addResult("a.xlsx", "A");
    addResult("b.xlsx", "B");
    for (const QString& temp : form.mColFiles()) {
        QFile::remove(temp);
    }
    form.Text1_Change(outputs.path());
    form.PushButton6_Click();
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages.back().text, "0 of 2 reduced workbooks saved.");
}

// A disk that fails after the last byte (the flush, the rename into place,
// the folder's flush) is as much a failed save as a full one, and the user
// hears of it.
TEST_F(ResultsFormTest, SaveResultsReportsAFailureAfterTheLastByte) {
    addResult("a.xlsx", "A");
    form.Text1_Change(outputs.path());
    const std::pair<checkedsave::Step, QString> steps[] = {
        {checkedsave::Step::Flush, "flushing it to disk"},
        {checkedsave::Step::Rename, "moving it into place"},
        {checkedsave::Step::SyncFolder, "flushing the folder"},
    };
    for (const auto& [step, words] : steps) {
        SCOPED_TRACE(words.toStdString());
        dialogs.messages.clear();
        {
            const auto fault = test::FaultySave::stepFails(step).install();
            form.PushButton6_Click();
        }
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(
            QStringLiteral("Cannot save the reduced copy of %1 as %2 (%3): ")
                .arg(files.text(1), output("a-reduced.xlsx"), words)))
            << dialogs.messages[0].text.toStdString();
        // Only a folder flush fails after the output is whole.
        const QStringList left = QDir(outputs.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, step == checkedsave::Step::SyncFolder ? QStringList{"a-reduced.xlsx"}
                                                              : QStringList{});
        QFile::remove(output("a-reduced.xlsx"));
    }
}

TEST(CopyReplacing, AFailedCommitIsReportedAndLeavesNoTarget) {
    TempDir dir;
    const QString source = dir.write("source.xlsx", QByteArray(4000, 'x'));
    const QString target = dir.file("out/target.xlsx");
    QDir().mkpath(dir.file("out"));
    // A file size limit makes a write fail part way (we run as root, so
    // permissions cannot).
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    tight.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &tight);
    QString error;
    try {
        copyReplacing(source, target, "/home/me/Budget.xlsx");
    } catch (const Failure& f) {
        error = f.description();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(
        error.startsWith("Cannot save the reduced copy of /home/me/Budget.xlsx as " + target))
        << error.toStdString();
    EXPECT_TRUE(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ResultsFormTest, SaveResultsNeverWritesOverAnInput) {
    addResult("a.xlsx", "A");
    addResult("a-reduced.xlsx", "B");
    form.Text1_Change(inputs.file("in"));
    form.PushButton6_Click();
    EXPECT_EQ(contents(inputs.file("in/a-reduced.xlsx")), "original");
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Cannot save "));
}

TEST_F(ResultsFormTest, SaveResultsWantsAnExistingFolder) {
    addResult("a.xlsx", "A");
    form.Text1_Change(outputs.file("gone"));
    form.PushButton6_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Output folder does not exist."});
}

TEST_F(ResultsFormTest, BackRemovesTheTemporaryWorkbooksAndReturnsToTheMainWindow) {
    addResult("a.xlsx", "A");
    addResult("b.xlsx", "B");
    const QStringList temp = form.mColFiles();
    QFile::remove(temp[1]);  // already gone: skipped silently
    const QString kept = temps.write("keep.xlsx", "K");
    const QString link = temps.file("tavrin9.tmp");
    QFile::link(kept, link);
    form.appendFile(link);
    int shown = 0, hidden = 0;
    QObject::connect(&form1, &MainFormState::showRequested, [&] { ++shown; });
    QObject::connect(&form, &ResultsForm::hideRequested, [&] { ++hidden; });

    form.PushButton8_Click();

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(QFile::exists(temp[0]));
    // A link is never the program's own file: it and its target stay.
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(form.mColFiles().size(), 3);
}

TEST_F(ResultsFormTest, TemporaryWorkbooksGoOnCloseAndWhenTheProgramEnds) {
    addResult("a.xlsx", "A");
    int endRequests = 0;
    QObject::connect(&form, &ResultsForm::programEndRequested, [&] { ++endRequests; });
    form.QueryUnload();
    EXPECT_FALSE(QFile::exists(form.mColFiles()[0]));
    EXPECT_EQ(endRequests, 1);

    addResult("b.xlsx", "B");
    runProgramEndHooks();
    EXPECT_FALSE(QFile::exists(form.mColFiles()[1]));
}

TEST_F(ResultsFormTest, TheOutputFolderDefaultsToTheDesktopAndIsStoredOnEveryChange) {
    form.load();
    EXPECT_EQ(form.outputFolder(), DesktopFolder());
    EXPECT_TRUE(form.outputFolder().endsWith('/'));
    EXPECT_EQ(GetSetting(settings_keys::kOutputFolder), form.outputFolder());

    SaveSetting(settings_keys::kOutputFolder, "");
    ResultsForm again(form1, files);
    again.load();
    EXPECT_EQ(again.outputFolder(), "");  // an empty stored value stays empty

    again.Text1_Change("/d");
    again.Text1_Change("/da");
    EXPECT_EQ(GetSetting(settings_keys::kOutputFolder), "/da");
}

TEST_F(ResultsFormTest, BrowseEndsTheFolderWithOneSlashAndCancelChangesNothing) {
    form.Text1_Change("/before/");
    dialogs.browseAnswers = {"/chosen/folder", "/", ""};
    form.PushButton7_Click(&form);
    EXPECT_EQ(form.outputFolder(), "/chosen/folder/");
    form.PushButton7_Click(&form);
    EXPECT_EQ(form.outputFolder(), "/");
    form.PushButton7_Click(&form);
    EXPECT_EQ(form.outputFolder(), "/");
    EXPECT_EQ(GetSetting(settings_keys::kOutputFolder), "/");
    EXPECT_EQ(dialogs.browseInstructions.front(), "Please select folder:");
}

TEST(DesktopFolderTest, IsTheDesktopWhenItExistsAndTheHomeFolderOtherwise) {
    TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(".config").toUtf8());
    const QString withoutDesktop = DesktopFolder();
    home.mkdir("Desktop");
    const QString withDesktop = DesktopFolder();
    qputenv("HOME", oldHome);
    if (oldConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    EXPECT_EQ(withoutDesktop, home.path() + '/');
    EXPECT_EQ(withDesktop, home.file("Desktop") + '/');
}

}  // namespace
}  // namespace tess
