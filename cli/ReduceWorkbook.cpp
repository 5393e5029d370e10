// SPDX-License-Identifier: Apache-2.0
#include "cli/ReduceWorkbook.h"

#include <exception>

#include "automation/Error.h"
#include "cli/Recompression.h"
#include "engine/Document.h"
#include "errors/Error.h"
#include "files/FileSize.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
#include "kernel/NativeName.h"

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

engine::SaveMode saveModeOf(automation::Recompression recompression) {
    switch (recompression) {
        case automation::Recompression::Standard:
            return engine::SaveMode::Default;
        case automation::Recompression::Best:
            return engine::SaveMode::Best;
        case automation::Recompression::None:
            break;
    }
    return engine::SaveMode::TrimOnly;
}

// Opened once, trimmed, saved straight to the output: the engine's save is
// checked to the end and goes through its own temporary file beside the
// output, whose name is recorded so that a killed run's leftover there is
// removed by the next; any package it needs whole first (the deep step,
// recompression) it keeps in the temporary folder and removes itself.
engine::TrimReport reduce(const PlannedWorkbook& planned) {
    engine::Document document = engine::Document::open(nativePath(planned.input));
    engine::TrimReport trimmed = document.trim();
    engine::SaveOptions options;
    options.mode = saveModeOf(planned.settings.recompression);
    options.deep = planned.settings.deep;
    options.threads = planned.settings.recompressThreads;
    options.recompressing = &recompressProgress();
    recordSaveTarget(planned.output);
    document.save(nativePath(planned.output), options, nativePath(planned.input));
    return trimmed;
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
    try {
        const engine::TrimReport trimmed = reduce(planned);
        outcome.bytesAfter = ReadFileSize(planned.output);
        outcome.reduced = true;
        outcome.keptSheets = reportedSheets(trimmed);
    } catch (const errors::Error& e) {
        // The engine's, the checked save's and the program's own failures
        // alike: each keeps the kind it was given where it happened.
        describeFailure(e, planned, outcome);
    } catch (...) {
        outcome.kind = QStringLiteral("unknown");
        outcome.error = describe(std::current_exception());
    }
    return outcome;
}

}  // namespace tess::cli
