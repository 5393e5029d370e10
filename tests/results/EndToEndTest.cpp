// SPDX-License-Identifier: Apache-2.0
// The whole flow on real workbooks with the real engine: add, "Start
// Reducing", the results, "Save Results", "< Back".
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>

#include <cstdio>

#include "automation/Registry.h"
#include "engine/Engine.h"
#include "filelist/FileListModel.h"
#include "files/FileSize.h"
#include "kernel/MainFormState.h"
#include "kernel/NativeName.h"
#include "kernel/Settings.h"
#include "results/ui/ReductionBinding.h"
#include "results/ui/ResultsWindow.h"
#include "tests/results/ReductionFixture.h"
#include "tests/support/DataFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "widgets/MainWindowControls.h"

namespace tess {
namespace {

// Every worksheet as an independent reader sees it: its extent when
// `extent`, else its non-empty cells.
QString readSheets(const QString& path, bool extent) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                 "for ws in wb.worksheets:\n"
                                 "    if sys.argv[2] == 'extent':\n"
                                 "        print(ws.title, ws.max_row, ws.max_column)\n"
                                 "    else:\n"
                                 "        print(ws.title, sorted((c.coordinate, repr(c.value)) "
                                 "for r in ws.iter_rows() for c in r if c.value is not None))\n"),
                  path, extent ? QStringLiteral("extent") : QStringLiteral("cells")});
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

class EndToEndTest : public test::ReductionFixture {
  protected:
    EndToEndTest() { engine::registerAsExcelApplication(); }
    ~EndToEndTest() override { automation::unregisterAll(); }

    // A copy of a bundled test workbook under a name of our own.
    QString input(const QString& dataName, const QString& as) {
        return QString::fromStdString(
            test::copyDataFile(dataName.toStdString(), dir.file("in/" + as).toStdString()));
    }
};

TEST_F(EndToEndTest, ReducesSavesAndCleansUp) {
    dir.mkdir("in");
    const QString bloated = input("calamine-issue_553.xlsx", "bloated.xlsx");
    const QString broken = input("openpyxl-null_file.xlsx", "broken.xlsx");
    const QString columns = input("xlsxwriter-set_column04.xlsx", "columns.xlsx");
    const QString extentBefore = readSheets(bloated, true);
    const QString cellsBefore = readSheets(bloated, false);
    files.appendAll({bloated, broken, columns});

    controls.pushButton2->click();

    // The workbook that is no workbook: one report, for the open that
    // failed, and no "Size After"; the others are reduced.
    QList<int> lines;
    for (const auto& m : dialogs.messages) {
        lines << m.text.section(QStringLiteral(" at line "), 1).left(3).toInt();
    }
    EXPECT_EQ(lines, (QList<int>{144}));
    ResultsWindow* form2 = binding->resultsWindow();
    ASSERT_NE(form2, nullptr);
    const ResultsModel& rows = form2->logic().rows();
    ASSERT_EQ(rows.count(), 3);
    // Its row says it failed, its tip why, in the words of its one report.
    EXPECT_EQ(rows.at(2).sizeAfter, "failed");
    EXPECT_FALSE(rows.at(2).failure.isEmpty());
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(rows.at(2).failure + "\r\n"));
    const QAbstractItemModel* view = form2->listView1()->model();
    EXPECT_EQ(view->data(view->index(1, 2), Qt::ToolTipRole).toString(),
              broken + "\n" + rows.at(2).failure);
    EXPECT_FALSE(rows.at(1).sizeAfter.isEmpty());
    const QStringList temps = form2->logic().mColFiles();
    EXPECT_LT(ReadFileSize(temps[0]), ReadFileSize(bloated));
    const auto othersMayRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    EXPECT_FALSE(QFileInfo(temps[0]).permissions() & othersMayRead);

    dialogs.messages.clear();
    form2->text1()->setText(dir.mkdir("out"));
    form2->pushButton6()->click();
    // Reported once, during the run: saving passes it by and counts only
    // the workbooks that were reduced.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done."});
    EXPECT_FALSE(QFile::exists(dir.file("out/broken-reduced.xlsx")));
    const QString reduced = dir.file("out/bloated-reduced.xlsx");
    ASSERT_TRUE(QFile::exists(reduced));
    EXPECT_TRUE(QFile::exists(dir.file("out/columns-reduced.xlsx")));
    EXPECT_EQ(readSheets(reduced, false), cellsBefore);
    EXPECT_NE(readSheets(reduced, true), extentBefore);
    EXPECT_EQ(readSheets(bloated, true), extentBefore);  // the input is untouched
    EXPECT_FALSE(cellsBefore.isEmpty());

    form2->pushButton8()->click();
    for (const QString& temp : temps) {
        EXPECT_FALSE(QFile::exists(temp)) << temp.toStdString();
    }
    EXPECT_TRUE(form1.isVisible());
}

// A name that is not UTF-8 (Latin-1 from an old share) is opened, reduced
// and saved under its own bytes: nothing turns it into a replacement
// character on the way.
TEST_F(EndToEndTest, ReducesAWorkbookWhoseNameIsNotUtf8) {
    dir.mkdir("in");
    const QByteArray folder = nativeName(dir.file("in/"));
    const QString book = nameFromNative(folder + "caf\xE9.xlsx");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::dataFile("calamine-issue_553.xlsx")),
                            dir.file("in/x.xlsx")));
    ASSERT_EQ(::rename((folder + "x.xlsx").constData(), (folder + "caf\xE9.xlsx").constData()), 0);
    files.append(book);

    controls.pushButton2->click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join('|').toStdString();
    ResultsWindow* form2 = binding->resultsWindow();
    ASSERT_NE(form2, nullptr);
    form2->text1()->setText(dir.mkdir("out"));
    form2->pushButton6()->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done."});
    const QByteArray output = nativeName(dir.file("out/")) + "caf\xE9-reduced.xlsx";
    EXPECT_EQ(::access(output.constData(), F_OK), 0);
}

// A workbook written by an independent library, one of its sheets protected.
QString protectedWorkbook(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "from openpyxl.styles import Font\n"
                                 "wb = openpyxl.Workbook()\n"
                                 "wb.active.title = 'Open'\n"
                                 "wb.create_sheet('Locked')\n"
                                 "for ws in wb.worksheets:\n"
                                 "    ws['A1'] = 1\n"
                                 "    for r in range(2, 300):\n"
                                 "        ws.cell(row=r, column=1).font = Font(bold=True)\n"
                                 "wb['Locked'].protection.sheet = True\n"
                                 "wb.save(sys.argv[1])\n"),
                  path});
    python.waitForFinished(60000);
    return path;
}

// The sheet the engine had to leave is named in its row's tip and counted in
// the closing message; the layout of the window stays as it is.
TEST_F(EndToEndTest, NamesTheProtectedSheetInTheRowsTipAndTheClosingMessage) {
    dir.mkdir("in");
    const QString book = protectedWorkbook(dir.file("in/locked.xlsx"));
    ASSERT_TRUE(QFile::exists(book));
    files.append(book);

    controls.pushButton2->click();
    ResultsWindow* form2 = binding->resultsWindow();
    ASSERT_NE(form2, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    const QAbstractItemModel* view = form2->listView1()->model();
    EXPECT_EQ(view->data(view->index(0, 0), Qt::ToolTipRole).toString(),
              book +
                  "\nSheet \"Locked\" was left as it was: the worksheet is protected against "
                  "deleting rows");
    EXPECT_EQ(view->columnCount(), 3);

    form2->text1()->setText(dir.mkdir("out"));
    form2->pushButton6()->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Done.\r\r1 sheet was left as it was"))
        << dialogs.messages[0].text.toStdString();
}

// The run pauses once more on an instance it has told to quit, giving it time
// to end before the next starts; that pause must not be an error.
TEST_F(EndToEndTest, AnInstanceToldToQuitCanStillBeWaitedOn) {
    const auto app = automation::createObject(automation::kExcelProgId);
    app->quit();
    EXPECT_NO_THROW(app->wait(automation::Clock::now()));
}

TEST_F(EndToEndTest, WarnsWhenAnInstanceIsAlreadyRunning) {
    dir.mkdir("in");
    files.append(input("calamine-issue_553.xlsx", "a.xlsx"));
    const auto running = automation::createObject(automation::kExcelProgId);
    dialogs.messageAnswers = {Answer::No};

    controls.pushButton2->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Excel may be open."));
    EXPECT_EQ(binding->resultsWindow(), nullptr);  // declined: nothing happened
    EXPECT_TRUE(form1.isVisible());

    dialogs.messageAnswers = {Answer::Yes};
    controls.pushButton2->click();
    ASSERT_NE(binding->resultsWindow(), nullptr);
    EXPECT_FALSE(binding->resultsWindow()->logic().rows().at(1).sizeAfter.isEmpty());
}

}  // namespace
}  // namespace tess
