#include "cli/ReduceWorkbook.h"

#include <QFile>
#include <exception>

#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
#include "reduce/FileSize.h"
#include "reduce/TempWorkbookRegistry.h"
#include "trim/OpenTrimSave.h"

namespace tess::cli {
namespace {

// The save names the file it writes; the user wants to hear which of their
// workbooks it was for.
QString saveFailure(const PlannedWorkbook& planned, const QString& description) {
    const QString prefix = QStringLiteral("Cannot save ") + planned.output + QStringLiteral(": ");
    const QString reason =
        description.startsWith(prefix) ? description.mid(prefix.size()) : description;
    return QStringLiteral("Cannot save the reduced copy of %1 as %2: %3")
        .arg(planned.input, planned.output, reason);
}

}  // namespace

Outcome reduceWorkbook(const PlannedWorkbook& planned) {
    Outcome outcome{planned.input, planned.output, ReadFileSize(planned.input), 0,
                    false,         planned.error};
    if (!planned.error.isEmpty()) {
        return outcome;
    }
    bool saving = false;
    try {
        TrimProgress quiet;
        // The engine's save is checked to the end and goes through its own
        // temporary file beside the output, so no copy in the temporary
        // folder is needed; a killed run's leftover there is recorded.
        openTrimSave(
            planned.input.toStdString(),
            [&] {
                recordSaveTarget(planned.output);
                saving = true;
                return QFile::encodeName(planned.output).toStdString();
            },
            quiet);
        outcome.bytesAfter = ReadFileSize(planned.output);
        outcome.reduced = true;
    } catch (const std::exception& e) {
        outcome.error = saving ? saveFailure(planned, QString::fromUtf8(e.what()))
                               : describe(std::current_exception());
    } catch (...) {
        outcome.error = describe(std::current_exception());
    }
    return outcome;
}

}  // namespace tess::cli
