// SPDX-License-Identifier: Apache-2.0
#include "results/ResultsForm.h"

#include <QFileInfo>
#include <QSet>

#include "filelist/FileListModel.h"
#include "files/SaveResults.h"
#include "kernel/Dialogs.h"
#include "kernel/EventLoop.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "kernel/GuardedHandler.h"
#include "kernel/MainFormState.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Settings.h"
#include "results/OutputFolder.h"
#include "results/TempWorkbookCleanup.h"

namespace tess {
namespace {

// The input workbooks as the file system names them, so a target that would
// land on one of them (saving into their folder) can be refused.
QSet<QString> canonicalPaths(const QStringList& paths) {
    QSet<QString> result;
    for (const QString& path : paths) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty()) {
            result.insert(canonical);
        }
    }
    return result;
}

// "Done." after failed copies would read as success: then it says how many
// of the reduced workbooks are in the output folder. Workbooks that failed
// during the run have no copy to save and are not counted; their rows say so.
QString savedMessage(qsizetype saved, qsizetype reduced) {
    if (reduced == 0) {
        return QStringLiteral("There is no reduced workbook to save.");
    }
    if (saved == reduced) {
        return QStringLiteral("Done.");
    }
    return QStringLiteral("%1 of %2 reduced workbooks saved.").arg(saved).arg(reduced);
}

// Sheets left as they were make a workbook shrink less than its empty rows
// promise; the closing message says so, the rows' tips say which.
QString keptSheetsNote(qsizetype sheets) {
    if (sheets == 0) {
        return {};
    }
    const QString count = sheets == 1
                              ? QStringLiteral("1 sheet was left as it was")
                              : QStringLiteral("%1 sheets were left as they were").arg(sheets);
    return QStringLiteral("\r\r") + count +
           QStringLiteral(
               " (protected, or a table in the way). Point at a workbook in the list "
               "to see its sheets.");
}

}  // namespace

ResultsForm::ResultsForm(MainFormState& form1, const FileListModel& inputs, QObject* parent)
    : QObject(parent), form1_(form1), inputs_(inputs), rows_(this) {
    // Temporary workbooks go however the program ends, not only through the
    // results window.
    programEndHook_ = onProgramEnd([this] { deleteTempWorkbooks(files_); });
}

ResultsForm::~ResultsForm() {
    removeProgramEndHook(programEndHook_);
    deleteTempWorkbooks(files_);
}

void ResultsForm::load() {
    Text1_Change(initialOutputFolder());
}

void ResultsForm::Text1_Change(const QString& text) {
    const bool changed = text != outputFolder_;
    outputFolder_ = text;
    SaveSetting(settings_keys::kOutputFolder, text);
    if (changed) {
        emit outputFolderChanged(text);
    }
}

void ResultsForm::PushButton7_Click(QObject* owner) {
    GuardedHandler h(QStringLiteral("Form2"), QStringLiteral("PushButton7_Click"));
    QString chosen;
    h.step(100, [&] {
        // The dialog opens where the box points when that folder exists.
        const QString start = QFileInfo(outputFolder_).isDir() ? outputFolder_ : QString();
        chosen = dialogs().browseFolder(owner, QStringLiteral("Please select folder:"), start);
    });
    if (!h.test(102, [&] { return !chosen.isEmpty(); })) {
        return;
    }
    if (h.test(104, [&] { return !chosen.endsWith(u'/'); })) {
        h.step(106, [&] { Text1_Change(chosen + u'/'); });
    } else {
        h.step(108, [&] { Text1_Change(chosen); });
    }
}

void ResultsForm::PushButton6_Click() {
    GuardedHandler h(QStringLiteral("Form2"), QStringLiteral("PushButton6_Click"));
    // A folder typed with or without its final "/" is the same folder.
    if (h.test(106, [&] { return outputFolder_.isEmpty() || !QFileInfo(outputFolder_).isDir(); })) {
        h.step(108, [] { showMessage(QStringLiteral("Output folder does not exist.")); });
        return;
    }
    const QSet<QString> inputs = canonicalPaths(inputs_.paths());
    const qsizetype count = h.loopBound<qsizetype>(110, [&] { return inputs_.count(); });
    qsizetype reduced = 0;
    qsizetype saved = 0;
    qsizetype keptSheets = 0;
    for (qsizetype i = 1; i <= count; ++i) {
        // Reported once during the run, and its row says it failed.
        if (i <= rows_.count() && rows_.at(i).failed()) {
            continue;
        }
        ++reduced;
        QString fileName;
        QString newName;
        QString target;
        bool folderRefuses = false;
        h.step(114, [&] { fileName = QFileInfo(inputs_.text(i)).fileName(); });
        h.step(128, [&] { newName = reducedName(fileName); });
        h.step(129, [&] { target = joinPath(outputFolder_, newName); });
        const bool copied = h.step(130, [&] {
            if (i > files_.size()) {
                throw Failure(errors::Kind::NotAllowed,
                              QStringLiteral("Index out of bounds: no reduced workbook for %1")
                                  .arg(inputs_.text(i)));
            }
            if (inputs.contains(QFileInfo(target).canonicalFilePath())) {
                throw Failure(
                    errors::Kind::NotAllowed,
                    QStringLiteral("Cannot save %1: it is one of the input workbooks").arg(target));
            }
            try {
                copyReplacing(files_.at(i - 1), target, inputs_.text(i));
            } catch (const OutputFolderFailure&) {
                folderRefuses = true;
                throw;
            }
        });
        if (folderRefuses) {
            // One report: every other workbook would meet the same folder.
            return;
        }
        if (copied) {
            ++saved;
            keptSheets += i <= rows_.count() ? rows_.at(i).keptSheets.size() : 0;
        }
    }
    h.step(134, [&] { showMessage(savedMessage(saved, reduced) + keptSheetsNote(keptSheets)); });
}

void ResultsForm::PushButton8_Click() {
    GuardedHandler h(QStringLiteral("Form2"), QStringLiteral("PushButton8_Click"));
    const qsizetype count = h.loopBound<qsizetype>(100, [&] { return files_.size(); });
    for (qsizetype i = 1; i <= count && i <= files_.size(); ++i) {
        const QString path = files_.at(i - 1);
        if (h.test(102, [&] { return isRemovableTempWorkbook(path); })) {
            deleteTempWorkbooks({path});
        }
    }
    h.step(108, [] { yieldToEventLoop(); });
    h.step(110, [] { yieldToEventLoop(); });
    h.step(112, [&] { form1_.show(); });
    h.step(114, [&] { emit hideRequested(); });
}

void ResultsForm::QueryUnload() {
    deleteTempWorkbooks(files_);
    yieldToEventLoop();
    yieldToEventLoop();
    emit programEndRequested();
}

void ResultsForm::clearRows() {
    rows_.clear();
}

void ResultsForm::resetFiles() {
    files_.clear();
}

qsizetype ResultsForm::addRow(const QString& path) {
    return rows_.append(path);
}

void ResultsForm::setSizeBefore(qsizetype row, const QString& text) {
    rows_.setSizeBefore(row, text);
}

void ResultsForm::setSizeAfter(qsizetype row, const QString& text) {
    rows_.setSizeAfter(row, text);
}

void ResultsForm::setFailed(qsizetype row, const QString& reason) {
    rows_.setFailed(row, reason);
}

void ResultsForm::setSheetsKept(qsizetype row, const QStringList& lines) {
    rows_.setKeptSheets(row, lines);
}

void ResultsForm::appendFile(const QString& tempPath) {
    files_.append(tempPath);
}

}  // namespace tess
