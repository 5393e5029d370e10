// SPDX-License-Identifier: Apache-2.0
#include "reduce/ReductionRun.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>

#include "filelist/FileListModel.h"
#include "files/FileSize.h"
#include "files/TempWorkbook.h"
#include "kernel/Dialogs.h"
#include "kernel/EventLoop.h"
#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
#include "kernel/MainFormState.h"
#include "kernel/NativeName.h"
#include "kernel/PrintableText.h"
#include "reduce/ExcelInstances.h"
#include "reduce/ResultsSink.h"
#include "reduce/WorkbookSteps.h"
#include "trim/KeptSheets.h"
#include "trim/OpenWorkbook.h"
#include "trim/TrimWorksheets.h"

namespace tess {
namespace {

// Marks the run as going on and locks the input list for its whole length,
// however it ends.
class RunInProgress {
  public:
    RunInProgress(MainFormState& form, FileListModel& files) : form_(form), files_(files) {
        form_.setRunInProgress(true);
        files_.setLocked(true);
    }
    ~RunInProgress() {
        files_.setLocked(false);
        form_.setRunInProgress(false);
    }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;

  private:
    MainFormState& form_;
    FileListModel& files_;
};

template <class T>
T& require(const std::shared_ptr<T>& object, const QString& source, const char* what) {
    if (!object) {
        throw Failure(errors::Kind::CannotRead,
                      QStringLiteral("No %1 to work on: %2 could not be opened")
                          .arg(QLatin1String(what), source));
    }
    return *object;
}

// The temporary file means nothing to the user; their workbook does. Saving
// a large workbook, and recompressing it most of all, takes seconds: it runs
// off the window's thread so the window keeps drawing and answering.
void saveCopy(automation::Workbook& book, const QString& source, const QString& tempPath) {
    automation::SaveArgs args;
    args.fileName = tempPath.toStdString();
    args.recompression = automation::Recompression::Standard;
    args.threads = std::max(QThread::idealThreadCount(), 1);
    try {
        runOffThread([&] { book.saveAs(args); });
    } catch (const automation::Error& e) {
        throw Failure(e.kind(),
                      QStringLiteral("Cannot keep the reduced copy of %1 in the temporary "
                                     "folder %2: %3")
                          .arg(source, QDir::tempPath(), QString::fromUtf8(e.what())));
    }
}

QStringList keptSheetLines(const std::vector<KeptSheet>& sheets) {
    QStringList lines;
    for (const KeptSheet& sheet : sheets) {
        lines << QStringLiteral("Sheet \"%1\" was left as it was: %2")
                     .arg(printableText(QString::fromStdString(sheet.name)),
                          printableText(QString::fromStdString(sheet.reason)));
    }
    return lines;
}

}  // namespace

ReductionRun::ReductionRun(MainFormState& form, FileListModel& files, ResultsSink& results,
                           TrimProgress& progress)
    : form_(form), files_(files), results_(results), progress_(progress) {}

void ReductionRun::PushButton2_Click() {
    if (form_.runInProgress()) {
        return;
    }
    RunInProgress guard(form_, files_);
    run();
}

void ReductionRun::run() {
    GuardedHandler h(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click"));
    // A failed check lets the run go on, as if the user had agreed.
    if (h.value(
            100, [] { return WarnIfExcelOpen(); }, false)) {
        return;
    }
    h.step(102, [&] { form_.pointer.set(PointerShape::Hourglass); });
    const bool hasFiles = h.test(104, [&] { return files_.count() > 0; });
    if (hasFiles) {
        h.step(104, [] { yieldToEventLoop(); });
        h.step(106, [&] { results_.clearRows(); });
        h.step(108, [&] { results_.resetFiles(); });
        const qsizetype count = h.loopBound<qsizetype>(110, [&] { return files_.count(); });
        for (qsizetype index = 1; index <= count; ++index) {
            reduceFile(h, index, count);
        }
        h.step(174, [&] { results_.showResults(); });
        h.step(176, [&] { form_.hide(); });
    } else {
        h.step(178, [] { showMessage(QStringLiteral("No files added.")); });
    }
    h.step(180, [&] { form_.pointer.set(PointerShape::Arrow); });
    h.step(182, [&] {
        form_.progressBar1.setValue(0);
        form_.progressBar1.setText(QStringLiteral("Progress Bar"));
    });
}

void ReductionRun::reduceFile(GuardedHandler& h, qsizetype index, qsizetype count) {
    // Everything here belongs to this file alone: a step that fails must
    // never leave the next steps working on the previous file's instance.
    WorkbookSteps s(h);
    QString source;
    qsizetype row = 0;
    QString extension;
    QString tempPath;
    std::shared_ptr<automation::Application> app;
    std::shared_ptr<automation::Workbook> book;
    const auto hourglass = [&](int line) {
        s.step(line, [&] { form_.pointer.set(PointerShape::Hourglass); });
    };

    s.step(112, [&] { source = files_.text(index); });
    s.always(114, [&] { row = results_.addRow(source); });
    s.step(116, [&] { results_.setSizeBefore(row, FormatSize(ReadFileSize(source))); });
    s.step(120, [&] { extension = fileExtension(source); });
    // Drawn names are created on the spot, exclusively, so nobody can plant a
    // file or link under the name between drawing and saving.
    bool claimed = false;
    bool taken = !s.failed();
    while (taken) {
        s.step(134, [&] { tempPath = drawTempWorkbookName(QDir::tempPath(), extension); });
        taken = s.value(
            136,
            [&] {
                claimed = claimTempWorkbook(tempPath);
                return !claimed;
            },
            false);
    }
    // Row k and entry k describe the same workbook, even one that failed.
    s.always(138, [&] { results_.appendFile(tempPath); });
    s.step(140, [&] {
        form_.progressBar1.setValue(static_cast<double>(index) / static_cast<double>(count) *
                                    100.0);
        form_.progressBar1.setText(QStringLiteral("Reducing : ") + source);
    });
    hourglass(142);
    s.step(144, [&] { app = OpenWorkbook(nativePath(source)); });
    hourglass(146);
    s.step(148, [&] { book = lastWorkbook(require(app, source, "spreadsheet instance")); });
    hourglass(150);
    KeptSheetsRecorder kept(progress_);
    s.step(152, [&] { TrimWorksheets(require(book, source, "workbook"), kept); });
    hourglass(154);
    const bool saved =
        s.step(156, [&] { saveCopy(require(book, source, "workbook"), source, tempPath); });
    if (!saved && claimed) {
        // An empty placeholder must not pass for a reduced workbook later.
        QFile::remove(tempPath);
    }
    hourglass(158);
    const auto pauseFromNow = [&] { return automation::Clock::now() + pause_; };
    s.step(160, [&] { require(app, source, "spreadsheet instance").wait(pauseFromNow()); });
    const bool quit = s.step(162, [&] { require(app, source, "spreadsheet instance").quit(); });
    if (!quit && app) {
        WorkbookSteps::quietly([&] { app->quit(); });
    }
    s.step(164, [&] { require(app, source, "spreadsheet instance").wait(pauseFromNow()); });
    hourglass(166);
    // A workbook without a reduced copy says so in its row, and Save Results
    // passes it by; one that failed only after its save has its copy.
    s.always(168, [&] {
        if (!saved) {
            results_.setFailed(row, s.failure());
            return;
        }
        results_.setSizeAfter(row, FormatSize(ReadFileSize(tempPath)));
        results_.setSheetsKept(row, keptSheetLines(kept.sheets()));
    });
    hourglass(170);
}

}  // namespace tess
