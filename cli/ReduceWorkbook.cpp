// SPDX-License-Identifier: Apache-2.0
#include "cli/ReduceWorkbook.h"

#include <unistd.h>

#include <exception>

#include "automation/Error.h"
#include "cli/DeepStep.h"
#include "cli/Recompression.h"
#include "files/FileSize.h"
#include "files/TempWorkbook.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
#include "kernel/NativeName.h"
#include "trim/OpenTrimSave.h"

namespace tess::cli {
namespace {

// The save names the file it writes; the user wants to hear which of their
// workbooks it was for.
QString saveFailure(const PlannedWorkbook& planned, const QString& reason) {
    return QStringLiteral("Cannot save the reduced copy of %1 as %2: %3")
        .arg(planned.input, planned.output, reason);
}

void describeFailure(const automation::Error& e, const PlannedWorkbook& planned, Outcome& outcome) {
    outcome.kind = QString::fromLatin1(automation::kindCode(e.kind()));
    outcome.part = QString::fromStdString(e.place().part);
    outcome.offset = e.place().offset;
    // The engine's text may name the workbook, whose name is bytes.
    outcome.error = e.action() == automation::Action::Saving
                        ? saveFailure(planned, nameFromNative(e.reason()))
                        : nameFromNative(e.what());
}

// The save goes straight to the output: the engine's save is checked to the
// end and goes through its own temporary file beside the output, and a
// killed run's leftover there is recorded. Recompressing, the engine first
// writes the package into the temporary folder and removes it itself.
void save(const PlannedWorkbook& planned, TrimProgress& progress) {
    automation::SaveArgs how;
    how.recompression = planned.settings.recompression;
    how.threads = planned.settings.recompressThreads;
    how.progress = &recompressProgress();
    openTrimSave(
        nativePath(planned.input),
        [&] {
            recordSaveTarget(planned.output);
            return nativePath(planned.output);
        },
        progress, how);
}

// The temporary copy goes, whatever happens.
struct RemoveFile {
    QString path;
    ~RemoveFile() {
        if (!path.isEmpty()) {
            ::unlink(nativeName(path).constData());
        }
    }
};

// The deep step reads the trimmed package whole before the output is
// written: it is saved plainly into the temporary folder, consolidated and
// recompressed from there into the output through the checked save.
void saveDeeply(const PlannedWorkbook& planned, TrimProgress& progress) {
    RemoveFile temp;
    openTrimSave(
        nativePath(planned.input),
        [&] {
            temp.path = createTempWorkbook(fileExtension(planned.input));
            return nativePath(temp.path);
        },
        progress);
    recordSaveTarget(planned.output);
    saveDeep(temp.path, planned.output, planned.input, planned.settings.recompression,
             planned.settings.recompressThreads);
}

}  // namespace

Outcome reduceWorkbook(const PlannedWorkbook& planned) {
    Outcome outcome;
    outcome.input = planned.input;
    outcome.output = planned.output;
    outcome.bytesBefore = ReadFileSize(planned.input);
    outcome.error = planned.error;
    if (!planned.error.isEmpty()) {
        outcome.kind = QString::fromLatin1(automation::kindCode(automation::ErrorKind::NotAllowed));
        return outcome;
    }
    KeptSheetsRecorder kept;
    try {
        if (planned.settings.deep) {
            saveDeeply(planned, kept);
        } else {
            save(planned, kept);
        }
        outcome.bytesAfter = ReadFileSize(planned.output);
        outcome.reduced = true;
        outcome.keptSheets = reportedSheets(kept.sheets());
    } catch (const automation::Error& e) {
        describeFailure(e, planned, outcome);
    } catch (const Failure& e) {
        // The program's own file handling: temporary workbooks and copies.
        outcome.kind =
            QString::fromLatin1(automation::kindCode(automation::ErrorKind::WriteFailed));
        outcome.error = e.description();
    } catch (...) {
        outcome.kind = QStringLiteral("unknown");
        outcome.error = describe(std::current_exception());
    }
    return outcome;
}

}  // namespace tess::cli
