// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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
#include "results/ResultsModel.h"
#include "tests/support/FaultySave.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

using test::ScriptedDialogs;
using test::TempDir;

// The stem ends at the last dot: "Q1.2013.report.xls" keeps "Q1.2013.report" as its stem, ".xlsx"
// has an empty stem, and a name with no dot gets "-reduced" appended.
TEST(ReducedName, PutsReducedBeforeTheLastDot) {
    EXPECT_EQ(reducedName("Budget.xlsx"), "Budget-reduced.xlsx");
    EXPECT_EQ(reducedName("Q1.2013.report.xls"), "Q1.2013.report-reduced.xls");
    EXPECT_EQ(reducedName(".xlsx"), "-reduced.xlsx");
    EXPECT_EQ(reducedName("name."), "name-reduced.");
    EXPECT_EQ(reducedName("README"), "README-reduced");
}

// Each test gets its own temporary folders for settings, inputs, temporary copies and outputs, and
// the settings file is placed in the settings folder before anything reads it, so a stored output
// folder never carries over from one test to the next.
class ResultsFormTest : public testing::Test {
  protected:
    ResultsFormTest() { setSettingsFile(settings.file("settings.ini")); }

    // One input row per name, each with its reduced temporary workbook.
    void addResult(const QString& inputName, const QByteArray& reduced) {
        // Every input holds "original", so content tells an input apart from a saved copy.
        const QString input = inputs.write("in/" + inputName, "original");
        files.append(input);
        // The copy is numbered by the row count after the append, so row 1 gets tavrin1.tmp and
        // row 2 gets tavrin2.tmp; the form's temporary list lines up with the input list index by
        // index.
        const QString temp = temps.write(QString("tavrin%1.tmp").arg(files.count()), reduced);
        form.appendFile(temp);
    }
    QString output(const QString& name) const { return outputs.file(name); }
    QByteArray contents(const QString& path) const {
        QFile f(path);
        // A missing or unreadable file reads as "<missing>", which matches no content used here,
        // so its absence fails the comparison and the failure shows the cause.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TempDir settings, inputs, temps, outputs;
    ScriptedDialogs dialogs;
    MainFormState form1;
    FileListModel files;
    // Declared after form1 and files because members are built in declaration order and form takes
    // both by reference.
    ResultsForm form{form1, files};
};

TEST_F(ResultsFormTest, SaveResultsCopiesEveryRowUnderItsReducedName) {
    addResult("Report.final.xlsx", "one");
    addResult("plain", "two");
    // The same save runs twice, with and without a trailing slash: the folder and the name must
    // join correctly either way, and the second save must replace the copies from the first.
    for (const QString& folder : {outputs.path(), outputs.path() + "/"}) {
        form.Text1_Change(folder);
        form.PushButton6_Click();
        EXPECT_EQ(contents(output("Report.final-reduced.xlsx")), "one");
        EXPECT_EQ(contents(output("plain-reduced")), "two");
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Done.", "Done."}));
    // files.text is 1-based; row 1 is Report.final.xlsx, and its input still holds "original".
    EXPECT_EQ(contents(files.text(1)), "original");
    // Exactly two files: neither save left a temporary file behind in the output folder.
    EXPECT_EQ(QDir(outputs.path()).entryList(QDir::Files).size(), 2);  // no leftovers
}

TEST_F(ResultsFormTest, SaveResultsReportsAMissingWorkbookAndCopiesTheRest) {
    addResult("a.xlsx", "A");
    addResult("b.xlsx", "B");
    // Deleting the first temporary copy makes its save fail; the target is removed as well, so its
    // absence afterwards proves nothing was written there.
    QFile::remove(form.mColFiles()[0]);
    QFile::remove(output("a-reduced.xlsx"));
    form.Text1_Change(outputs.path());
    form.PushButton6_Click();

    // One report for a.xlsx and then the summary; b.xlsx is still saved after the failure.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // The report names the save handler as the place where the failure arose.
    EXPECT_TRUE(dialogs.messages[0].text.contains("Form2.PushButton6_Click at line 130"));
    // The user's workbook and the target are named, not the temporary copy.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Cannot save the reduced copy of %1 as %2 (")
            .arg(files.text(1), output("a-reduced.xlsx"))))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialogs.messages[0].text.contains("tavrin"));
    // The summary gives saved against reduced: 1 of 2.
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
    // Two failure reports and then the summary; with nothing saved, the summary gives the count
    // and never "Done.".
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages.back().text, "0 of 2 reduced workbooks saved.");
}

// A disk that fails after the last byte (the flush, the rename into place,
// the folder's flush) is as much a failed save as a full one, and the user
// hears of it.
TEST_F(ResultsFormTest, SaveResultsReportsAFailureAfterTheLastByte) {
    addResult("a.xlsx", "A");
    form.Text1_Change(outputs.path());
    // Each step is paired with the words the message puts in parentheses after the target path.
    const std::pair<checkedsave::Step, QString> steps[] = {
        {checkedsave::Step::Flush, "flushing it to disk"},
        {checkedsave::Step::Rename, "moving it into place"},
        {checkedsave::Step::SyncFolder, "flushing the folder"},
    };
    for (const auto& [step, words] : steps) {
        SCOPED_TRACE(words.toStdString());
        // Cleared each round so that messages[0] is this step's report.
        dialogs.messages.clear();
        {
            // The injected failure lasts only for this block and is gone before the next step
            // starts.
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
        // After a failed flush or rename, neither the partial output nor a hidden temporary file
        // remains; a failed folder flush comes after the rename, so the whole output stays and is
        // deleted at the end of the round.
        EXPECT_EQ(left, step == checkedsave::Step::SyncFolder ? QStringList{"a-reduced.xlsx"}
                                                              : QStringList{});
        QFile::remove(output("a-reduced.xlsx"));
    }
}

TEST(CopyReplacing, AFailedCommitIsReportedAndLeavesNoTarget) {
    TempDir dir;
    // 4000 bytes is four times the 1000-byte limit set below, so the copy must fail partway.
    const QString source = dir.write("source.xlsx", QByteArray(4000, 'x'));
    const QString target = dir.file("out/target.xlsx");
    QDir().mkpath(dir.file("out"));
    // A file size limit makes a write fail part way (we run as root, so
    // permissions cannot).
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // With SIGXFSZ ignored, going over the limit makes the write fail instead of killing the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    // Only the soft limit is lowered; the saved original is put back below.
    tight.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &tight);
    QString error;
    try {
        // The third argument is the name the message gives the user's workbook, in place of the
        // source path.
        copyReplacing(source, target, "/home/me/Budget.xlsx");
    } catch (const Failure& f) {
        error = f.description();
    }
    // The limit and the handler are restored before any expectation runs, so a failed check cannot
    // leave the process under the limit.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(
        error.startsWith("Cannot save the reduced copy of /home/me/Budget.xlsx as " + target))
        << error.toStdString();
    // Hidden files included: neither a partial target nor a hidden temporary file survives.
    EXPECT_TRUE(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ResultsFormTest, SaveResultsNeverWritesOverAnInput) {
    addResult("a.xlsx", "A");
    // This input is named a-reduced.xlsx, the very target name of a.xlsx when the output folder is
    // the inputs' own folder.
    addResult("a-reduced.xlsx", "B");
    form.Text1_Change(inputs.file("in"));
    form.PushButton6_Click();
    // The input still holds "original": the save refused instead of writing over it.
    EXPECT_EQ(contents(inputs.file("in/a-reduced.xlsx")), "original");
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Cannot save "));
}

TEST_F(ResultsFormTest, SaveResultsWantsAnExistingFolder) {
    addResult("a.xlsx", "A");
    const QString file = outputs.write("a file", "not a folder");
    // Neither a missing path nor a regular file counts as a folder.
    for (const QString& folder : {outputs.file("gone"), file}) {
        dialogs.messages.clear();
        form.Text1_Change(folder);
        form.PushButton6_Click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Output folder does not exist."});
    }
}

// A folder that takes no file is reported once, not once per workbook, and
// nothing more is tried. Root may write anywhere permissions allow nothing,
// so root is shown the kernel's /sys instead, which takes no new files.
TEST_F(ResultsFormTest, AFolderThatTakesNoFileIsReportedOnce) {
    // Removing write permission does not stop root, so root is pointed at /sys, after a probe
    // confirms that /sys refuses a new file; otherwise the test is skipped.
    const bool root = ::geteuid() == 0;
    const QString folder = root ? QStringLiteral("/sys") : outputs.path();
    if (root) {
        const QByteArray probe = QFile::encodeName(folder + "/tessaline-probe");
        // O_CREAT with O_EXCL fails if the name already exists, so a valid descriptor means a new
        // file really was created.
        const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            GTEST_SKIP() << "/sys takes files here";
        }
    } else {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    }
    for (int i = 0; i < 3; ++i) {
        addResult(QString("w%1.xlsx").arg(i), "W");
    }
    form.Text1_Change(folder);
    form.PushButton6_Click();
    ::chmod(QFile::encodeName(outputs.path()).constData(), 0755);

    // One message for three workbooks: once the folder fails, the remaining saves are not
    // attempted.
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "Cannot save the reduced workbooks in the output folder " + folder + ": "))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains("Form2.PushButton6_Click at line 130"));
}

// A workbook that failed during the run was reported then, and its row says
// so: saving passes it by without a second report and does not count it.
TEST_F(ResultsFormTest, SaveResultsPassesFailedWorkbooksByAndCountsTheReducedOnes) {
    addResult("a.xlsx", "A");
    addResult("broken.xlsx", "");
    addResult("c.xlsx", "C");
    // Row 2 has no temporary copy, as a workbook that failed during the run would have none.
    QFile::remove(form.mColFiles()[1]);
    for (const QString& input : files.paths()) {
        // addRow gives the results one row per input, so that setFailed and setSheetsKept have
        // rows to mark; both take 1-based row numbers.
        form.addRow(input);
    }
    form.setFailed(2, "Cannot open broken.xlsx: not a workbook");
    form.Text1_Change(outputs.path());

    form.PushButton6_Click();
    // Row 2 is failed, so it is neither reported nor counted: two reduced, two saved, "Done.".
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done."});
    EXPECT_EQ(QDir(outputs.path()).entryList(QDir::Files),
              (QStringList{"a-reduced.xlsx", "c-reduced.xlsx"}));

    // Of the reduced ones, one could not be saved: two reduced, one saved.
    dialogs.messages.clear();
    // Now c.xlsx, row 3, loses its copy: one report that names its input, then "1 of 2".
    QFile::remove(form.mColFiles()[2]);
    form.PushButton6_Click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(files.text(3)));
    EXPECT_EQ(dialogs.messages[1].text, "1 of 2 reduced workbooks saved.");

    // Nothing reduced at all: no "Done.".
    dialogs.messages.clear();
    // With all three rows failed there is nothing to save, and that message replaces both the
    // count and "Done.".
    form.setFailed(1, "a reason");
    form.setFailed(3, "a reason");
    form.PushButton6_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"There is no reduced workbook to save."});
}

TEST_F(ResultsFormTest, TheClosingMessageSaysHowManySheetsWereLeftAsTheyWere) {
    addResult("a.xlsx", "A");
    addResult("b.xlsx", "B");
    form.addRow(files.text(1));
    form.addRow(files.text(2));
    // Two kept sheets on row 1; the closing message counts kept sheets over all rows.
    form.setSheetsKept(1, {"Sheet \"X\" was left as it was: protected",
                           "Sheet \"Y\" was left as it was: protected"});
    form.Text1_Change(outputs.path());
    form.PushButton6_Click();
    form.setSheetsKept(1, {"Sheet \"X\" was left as it was: protected"});
    form.PushButton6_Click();
    form.setSheetsKept(1, {});
    form.PushButton6_Click();
    const QString point =
        " (protected, or a table in the way). Point at a workbook in the list "
        "to see its sheets.";
    // "\r\r" separates "Done." from the note; the note takes the singular for one sheet and is
    // left out for none.
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"Done.\r\r2 sheets were left as they were" + point,
                           "Done.\r\r1 sheet was left as it was" + point, "Done."}));
}

// The row of a failed workbook says "failed" where its size after would be,
// and its tip says why; a row with sheets left as they were names them in
// its tip. Either way the whole path comes first.
TEST(ResultsModelTest, FailedRowsAndKeptSheetsShowInTheRowsTip) {
    // The setters and at() take 1-based row numbers, while index() is 0-based: setFailed(2, ...)
    // marks the row shown at index 1.
    ResultsModel rows;
    rows.append("/in/a.xlsx");
    rows.append("/in/broken.xlsx");
    rows.append("/in/locked.xlsx");
    rows.setSizeAfter(1, "9 KB");
    rows.setFailed(2, "Cannot open /in/broken.xlsx: not a workbook");
    rows.setKeptSheets(3, {"Sheet \"Locked\" was left as it was: protected"});
    const auto tip = [&](int row, int column) {
        return rows.data(rows.index(row, column), Qt::ToolTipRole);
    };
    EXPECT_EQ(tip(0, 0).toString(), "/in/a.xlsx");
    // A plain row's tip is its path in column 0 only; the size-after column gives none.
    EXPECT_FALSE(tip(0, 2).isValid());
    EXPECT_EQ(rows.data(rows.index(1, 2), Qt::DisplayRole).toString(), "failed");
    EXPECT_TRUE(rows.at(2).failed());
    EXPECT_FALSE(rows.at(3).failed());
    // A failed row and a row with kept sheets carry the same tip in every column: the path, a
    // newline, then the reason.
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(tip(1, column).toString(),
                  "/in/broken.xlsx\nCannot open /in/broken.xlsx: not a workbook");
        EXPECT_EQ(tip(2, column).toString(),
                  "/in/locked.xlsx\nSheet \"Locked\" was left as it was: protected");
    }
}

TEST_F(ResultsFormTest, BackRemovesTheTemporaryWorkbooksAndReturnsToTheMainWindow) {
    addResult("a.xlsx", "A");
    addResult("b.xlsx", "B");
    const QStringList temp = form.mColFiles();
    // This copy is gone beforehand; its absence must raise no message.
    QFile::remove(temp[1]);  // already gone: skipped silently
    const QString kept = temps.write("keep.xlsx", "K");
    // A symlink named like a temporary copy, pointing at a file outside the temporary list.
    const QString link = temps.file("tavrin9.tmp");
    QFile::link(kept, link);
    form.appendFile(link);
    int shown = 0, hidden = 0;
    QObject::connect(&form1, &MainFormState::showRequested, [&] { ++shown; });
    QObject::connect(&form, &ResultsForm::hideRequested, [&] { ++hidden; });

    // "< Back" deletes the regular temporary copies, hides this form and asks the main form to
    // show.
    form.PushButton8_Click();

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(QFile::exists(temp[0]));
    // A link is never the program's own file: it and its target stay.
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    // The list keeps all three entries; only the files are deleted.
    EXPECT_EQ(form.mColFiles().size(), 3);
}

TEST_F(ResultsFormTest, TemporaryWorkbooksGoOnCloseAndWhenTheProgramEnds) {
    addResult("a.xlsx", "A");
    int endRequests = 0;
    QObject::connect(&form, &ResultsForm::programEndRequested, [&] { ++endRequests; });
    // Closing the form deletes its temporary copies and asks once for the program to end.
    form.QueryUnload();
    EXPECT_FALSE(QFile::exists(form.mColFiles()[0]));
    EXPECT_EQ(endRequests, 1);

    addResult("b.xlsx", "B");
    // A copy added after the close is still removed by the program-end hooks.
    runProgramEndHooks();
    EXPECT_FALSE(QFile::exists(form.mColFiles()[1]));
}

TEST_F(ResultsFormTest, TheOutputFolderDefaultsToTheDesktopAndIsStoredOnEveryChange) {
    // With no stored value, load uses the desktop folder, ending in a slash, and stores it at
    // once.
    form.load();
    EXPECT_EQ(form.outputFolder(), DesktopFolder());
    EXPECT_TRUE(form.outputFolder().endsWith('/'));
    EXPECT_EQ(GetSetting(settings_keys::kOutputFolder), form.outputFolder());

    SaveSetting(settings_keys::kOutputFolder, "");
    ResultsForm again(form1, files);
    again.load();
    // A stored empty value is kept as it is and is not replaced by the desktop default.
    EXPECT_EQ(again.outputFolder(), "");  // an empty stored value stays empty

    again.Text1_Change("/d");
    again.Text1_Change("/da");
    // Each change is stored, so the last one is what remains.
    EXPECT_EQ(GetSetting(settings_keys::kOutputFolder), "/da");
}

TEST_F(ResultsFormTest, BrowseEndsTheFolderWithOneSlashAndCancelChangesNothing) {
    form.Text1_Change("/before/");
    // Scripted answers in order: a folder with no trailing slash, the root, then an empty answer
    // that stands for cancel.
    dialogs.browseAnswers = {"/chosen/folder", "/", ""};
    form.PushButton7_Click(&form);
    // The missing slash is added.
    EXPECT_EQ(form.outputFolder(), "/chosen/folder/");
    form.PushButton7_Click(&form);
    // "/" already ends in a slash, so no second one is added.
    EXPECT_EQ(form.outputFolder(), "/");
    form.PushButton7_Click(&form);
    // Cancel leaves both the box and the stored setting unchanged.
    EXPECT_EQ(form.outputFolder(), "/");
    EXPECT_EQ(GetSetting(settings_keys::kOutputFolder), "/");
    EXPECT_EQ(dialogs.browseInstructions.front(), "Please select folder:");
}

// The dialog opens at the folder in the box when there is one; a folder that
// is not there (yet) leaves the start to the dialog.
TEST_F(ResultsFormTest, BrowseStartsAtTheFolderInTheBoxWhenItExists) {
    form.Text1_Change(outputs.path() + "/");
    form.PushButton7_Click(&form);
    form.Text1_Change(outputs.file("not yet"));
    form.PushButton7_Click(&form);
    // An existing folder is passed as the start; a missing one is passed as an empty string, which
    // leaves the start to the dialog.
    EXPECT_EQ(dialogs.browseStartFolders, (QStringList{outputs.path() + "/", QString()}));
}

TEST(DesktopFolderTest, IsTheDesktopWhenItExistsAndTheHomeFolderOtherwise) {
    TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME point at a fresh folder, so the result depends only on whether
    // Desktop exists there; both are restored before the expectations run.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(".config").toUtf8());
    const QString withoutDesktop = DesktopFolder();
    home.mkdir("Desktop");
    const QString withDesktop = DesktopFolder();
    qputenv("HOME", oldHome);
    // A variable that was unset before is unset again, not set to an empty value.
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
