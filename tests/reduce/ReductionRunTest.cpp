// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "filelist/FileListModel.h"
#include "kernel/MainFormState.h"
#include "reduce/MainFormProgress.h"
#include "reduce/ReductionRun.h"
#include "reduce/ResultsSink.h"
#include "tests/support/FakeExcel.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

using test::FakeExcel;
using test::FakeSheet;

struct Row {
    QString path, before, after, failure;
    QStringList kept;
};

struct RecordingSink : ResultsSink {
    std::vector<Row> rows;
    QStringList files;
    int shown = 0;
    int cleared = 0;
    void clearRows() override {
        ++cleared;
        rows.clear();
    }
    void resetFiles() override { files.clear(); }
    qsizetype addRow(const QString& path) override {
        rows.push_back({path, {}, {}, {}, {}});
        return static_cast<qsizetype>(rows.size());
    }
    void setSizeBefore(qsizetype row, const QString& t) override { rows.at(row - 1).before = t; }
    void setSizeAfter(qsizetype row, const QString& t) override { rows.at(row - 1).after = t; }
    void setFailed(qsizetype row, const QString& reason) override {
        rows.at(row - 1).failure = reason;
    }
    void setSheetsKept(qsizetype row, const QStringList& lines) override {
        rows.at(row - 1).kept = lines;
    }
    void appendFile(const QString& p) override { files << p; }
    void showResults() override { ++shown; }
};

class ReductionRunTest : public testing::Test {
  protected:
    ReductionRunTest() { run.setPause(std::chrono::milliseconds(0)); }
    ~ReductionRunTest() override {
        for (const QString& f : sink.files) {
            QFile::remove(f);
        }
    }

    // A workbook on disk and in the fake application: content A1:B2 formatted
    // down to row 30.
    QString addWorkbook(const QString& name) {
        const QString path = dir.write(name, QByteArray(3000, 'w'));
        FakeSheet sheet;
        sheet.fill(1, 1, 2, 2);
        sheet.format(1, 1, 30, 2);
        excel.books[path.toStdString()].sheets = {std::make_shared<FakeSheet>(sheet)};
        files.append(path);
        return path;
    }

    std::vector<int> reportedLines() const {
        std::vector<int> lines;
        for (const auto& m : dialogs.messages) {
            const qsizetype at = m.text.indexOf(QStringLiteral(" at line "));
            if (m.title == "Application Error" && at >= 0) {
                lines.push_back(m.text.mid(at + 9, 3).toInt());
            }
        }
        return lines;
    }

    test::TempDir dir;
    FakeExcel excel;
    test::ScriptedDialogs dialogs;
    MainFormState form;
    FileListModel files;
    RecordingSink sink;
    TrimProgress progress;
    ReductionRun run{form, files, sink, progress};
};

TEST_F(ReductionRunTest, ReducesEveryWorkbookIntoItsOwnTemporaryCopy) {
    const QString a = addWorkbook("a.xlsx");
    const QString b = addWorkbook("sub.dir/b.XLS");
    std::vector<double> fileShares;
    QObject::connect(&form.progressBar1, &ProgressBarModel::changed, [&] {
        if (form.progressBar1.text().startsWith("Reducing : ")) {
            fileShares.push_back(form.progressBar1.value());
        }
    });
    int hidden = 0;
    QObject::connect(&form, &MainFormState::hideRequested, [&] { ++hidden; });

    run.PushButton2_Click();

    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].path, a);
    EXPECT_EQ(sink.rows[1].path, b);
    EXPECT_EQ(sink.rows[0].before, "3 KB");
    EXPECT_EQ(sink.rows[0].after, "140 Bytes");  // what the fake writes for 4 cells
    ASSERT_EQ(sink.files.size(), 2);
    EXPECT_TRUE(sink.files[0].endsWith(".xlsx"));
    EXPECT_TRUE(sink.files[1].endsWith(".XLS"));
    EXPECT_TRUE(sink.files[1].indexOf("sub.dir") < 0);
    EXPECT_EQ(excel.saved.at(sink.files[0].toStdString()).sheets[0]->usedRow2(), 2);
    EXPECT_EQ(excel.instancesCreated, 2);
    EXPECT_EQ(excel.instancesQuit, 2);
    EXPECT_EQ(std::count(excel.log.begin(), excel.log.end(), "wait"), 4);
    EXPECT_EQ(fileShares.front(), 50.0);
    EXPECT_EQ(sink.shown, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(form.pointer.shape(), PointerShape::Arrow);
    EXPECT_EQ(form.progressBar1.value(), 0.0);
    EXPECT_EQ(form.progressBar1.text(), "Progress Bar");
    EXPECT_FALSE(files.locked());
    EXPECT_FALSE(form.runInProgress());
}

TEST_F(ReductionRunTest, WaitsASecondBeforeAndAfterEndingEachInstance) {
    addWorkbook("a.xlsx");
    ReductionRun realPauses{form, files, sink, progress};
    realPauses.PushButton2_Click();
    const auto quit = std::find(excel.log.begin(), excel.log.end(), "quit");
    ASSERT_NE(quit, excel.log.end());
    EXPECT_EQ(*(quit - 1), "wait");
    EXPECT_EQ(*(quit + 1), "wait");
    ASSERT_EQ(excel.waits.size(), 2u);
    for (const auto ahead : excel.waits) {
        EXPECT_NEAR(std::chrono::duration<double>(ahead).count(), 1.0, 0.2);
    }
}

TEST_F(ReductionRunTest, AWorkbookThatCannotBeOpenedIsReportedOnceAndTheOthersReduced) {
    addWorkbook("good1.xlsx");
    const QString bad = dir.write("bad.xlsx", QByteArray(2048, 'b'));
    files.append(bad);
    addWorkbook("good2.xlsx");

    run.PushButton2_Click();

    // Its later steps would only fail again for want of the instance.
    EXPECT_EQ(reportedLines(), (std::vector<int>{144}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Cannot open " + bad +
                                                    ": not a workbook\r\n"
                                                    "in Corvexa11/7/2013.Form1.PushButton2_Click "
                                                    "at line 144"));
    ASSERT_EQ(sink.rows.size(), 3u);
    EXPECT_EQ(sink.rows[1].before, "2 KB");
    // Its row says it failed, and why: in the words of its one report.
    EXPECT_EQ(sink.rows[1].after, "");
    EXPECT_EQ(sink.rows[1].failure, "Cannot open " + bad + ": not a workbook");
    EXPECT_TRUE(sink.rows[0].failure.isEmpty());
    EXPECT_FALSE(sink.rows[2].after.isEmpty());
    ASSERT_EQ(sink.files.size(), 3);
    EXPECT_FALSE(QFile::exists(sink.files[1]));  // no empty stand-in left to save
    EXPECT_EQ(excel.instancesCreated, 3);
    EXPECT_EQ(excel.instancesQuit, 3);  // the failed one too
    EXPECT_EQ(sink.shown, 1);
}

TEST_F(ReductionRunTest, AWorkbookThatFailsWhileTrimmingIsReportedOnceAndItsInstanceEnded) {
    const QString broken = addWorkbook("broken.xlsx");
    excel.books[broken.toStdString()].failFirstSheet = true;
    addWorkbook("good.xlsx");

    run.PushButton2_Click();

    EXPECT_EQ(reportedLines(), (std::vector<int>{152}));
    EXPECT_EQ(
        std::count(excel.log.begin(), excel.log.end(), "saveAs:" + sink.files[0].toStdString()), 0);
    EXPECT_FALSE(QFile::exists(sink.files[0]));
    EXPECT_EQ(sink.rows[0].after, "");
    EXPECT_FALSE(sink.rows[1].after.isEmpty());
    EXPECT_EQ(excel.instancesQuit, 2);  // the opened instance is closed all the same
}

TEST_F(ReductionRunTest, AnEmptyListOnlySaysSoAndResetsThePointerAndBar) {
    run.PushButton2_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No files added."});
    EXPECT_EQ(sink.cleared, 0);
    EXPECT_EQ(sink.shown, 0);
    EXPECT_EQ(form.pointer.shape(), PointerShape::Arrow);
}

TEST_F(ReductionRunTest, DecliningTheWarningChangesNothing) {
    addWorkbook("a.xlsx");
    excel.running = true;
    dialogs.messageAnswers = {Answer::No};
    run.PushButton2_Click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(sink.cleared, 0);
    EXPECT_EQ(excel.instancesCreated, 0);
}

TEST_F(ReductionRunTest, TheListIsLockedAndASecondStartIgnoredWhileARunGoesOn) {
    addWorkbook("a.xlsx");
    addWorkbook("b.xlsx");
    int nestedOpens = 0;
    excel.onOpen = [&](const std::string&) {
        // What a click or an edit during one of the run's yields would do.
        EXPECT_TRUE(files.locked());
        files.append("/late.xlsx");
        const auto before = excel.log.size();
        run.PushButton2_Click();
        nestedOpens += static_cast<int>(excel.log.size() - before);
    };
    run.PushButton2_Click();
    EXPECT_EQ(nestedOpens, 0);
    EXPECT_EQ(files.count(), 2);
    EXPECT_EQ(sink.rows.size(), 2u);
}

// A large workbook's save and recompression take seconds: the window must
// keep handling events meanwhile. The fake's save waits to be let go by an
// event the window's thread handles; saved on that thread, it never would be.
TEST_F(ReductionRunTest, TheSaveRunsOffTheWindowsThreadWhileItsEventsAreHandled) {
    addWorkbook("a.xlsx");
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    bool letGoInTime = false;
    excel.onSave = [&](const automation::SaveArgs&) {
        // Handled by the window's thread, the application object's own.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                std::lock_guard lock(mutex);
                letGo = true;
                released.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(mutex);
        letGoInTime = released.wait_for(lock, std::chrono::seconds(20), [&] { return letGo; });
    };

    run.PushButton2_Click();

    EXPECT_TRUE(letGoInTime) << "no event was handled while the workbook was saved";
    ASSERT_EQ(excel.saveThreads.size(), 1u);
    EXPECT_NE(excel.saveThreads[0], std::this_thread::get_id());
    // The window's copies are recompressed as the command line's are by default.
    EXPECT_EQ(excel.saveArgs[0].recompression, automation::Recompression::Standard);
    EXPECT_GE(excel.saveArgs[0].threads, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(sink.rows[0].after, "140 Bytes");
}

TEST_F(ReductionRunTest, AFailedSaveOffTheWindowsThreadIsReportedOnceInTheSameWords) {
    const QString failing = addWorkbook("full.xlsx");
    addWorkbook("good.xlsx");
    excel.onSave = [&](const automation::SaveArgs& args) {
        if (args.fileName == sink.files[0].toStdString()) {
            throw automation::Error("the disk is full");
        }
    };

    run.PushButton2_Click();

    EXPECT_EQ(reportedLines(), (std::vector<int>{156}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(
        QStringLiteral("Cannot keep the reduced copy of %1 in the temporary folder %2: the disk "
                       "is full")
            .arg(failing, QDir::tempPath())))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(sink.files[0]));
    EXPECT_EQ(sink.rows[0].after, "");
    EXPECT_TRUE(sink.rows[0].failure.endsWith("the disk is full"));
    EXPECT_EQ(sink.rows[1].after, "140 Bytes");
    EXPECT_EQ(excel.instancesQuit, 2);
}

// What fails after the save leaves a reduced copy, and the row shows it.
TEST_F(ReductionRunTest, AFailureAfterTheSaveKeepsTheReducedCopy) {
    addWorkbook("a.xlsx");
    excel.onQuit = [] { throw automation::Error("the instance hangs"); };
    run.PushButton2_Click();
    EXPECT_EQ(reportedLines(), (std::vector<int>{162}));
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_TRUE(sink.rows[0].failure.isEmpty());
    EXPECT_EQ(sink.rows[0].after, "140 Bytes");
}

// Sheets the trim had to leave (protected, or a table in the way) are named
// once each on their workbook's row; the other sheets are not mentioned.
TEST_F(ReductionRunTest, SheetsLeftAsTheyWereAreNamedOnTheirRow) {
    const QString path = addWorkbook("locked.xlsx");
    FakeSheet locked = *excel.books[path.toStdString()].sheets[0];
    locked.name = "Locked\x1b";
    locked.protectedSheet = true;
    excel.books[path.toStdString()].sheets.push_back(std::make_shared<FakeSheet>(locked));
    addWorkbook("open.xlsx");

    run.PushButton2_Click();

    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].kept, QStringList{"Sheet \"Locked\\x1B\" was left as it was: The cell "
                                             "or chart is protected"});
    EXPECT_TRUE(sink.rows[1].kept.isEmpty());
    EXPECT_TRUE(sink.rows[0].failure.isEmpty());
}

// The trimming loop yields before every deletion; whatever arrives while it
// works (a click, a repaint) is handled while it works, not after it.
TEST(MainFormProgressTest, EventsArrivingWhileTrimmingAreHandledMeanwhile) {
    MainFormState form;
    MainFormProgress progress(form);
    progress.yield();
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    QElapsedTimer timer;
    timer.start();
    while (!handled && timer.elapsed() < 10000) {
        progress.yield();
    }
    EXPECT_TRUE(handled);
}

}  // namespace
}  // namespace tess
