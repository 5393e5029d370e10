#include "cli/ReduceWorkbook.h"

#include <QFile>
#include <exception>
#include <memory>

#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
#include "reduce/ExcelInstances.h"
#include "reduce/FileSize.h"
#include "reduce/TempWorkbookRegistry.h"
#include "reduce/TrimWorksheets.h"

namespace tess::cli {
namespace {

// Whatever happens, the instance ends.
struct Instance {
    std::shared_ptr<automation::Application> app;
    ~Instance() {
        if (app) {
            try {
                app->quit();
            } catch (...) {
                // Ending is best effort; the workbook's own outcome stands.
            }
        }
    }
};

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
    try {
        Instance instance;
        instance.app = OpenWorkbook(planned.input);
        auto books = instance.app->workbooks();
        auto book = books->item(books->count());
        TrimProgress quiet;
        TrimWorksheets(*book, quiet);
        // The engine's save is checked to the end and goes through its own
        // temporary file beside the output, so no copy in the temporary
        // folder is needed; a killed run's leftover there is recorded.
        recordSaveTarget(planned.output);
        try {
            book->saveAs(QFile::encodeName(planned.output).toStdString());
        } catch (const std::exception& e) {
            throw Failure(saveFailure(planned, QString::fromUtf8(e.what())));
        }
        outcome.bytesAfter = ReadFileSize(planned.output);
        outcome.reduced = true;
    } catch (...) {
        outcome.error = describe(std::current_exception());
    }
    return outcome;
}

}  // namespace tess::cli
