#include "cli/ReduceWorkbook.h"

#include <QFile>
#include <exception>
#include <memory>

#include "cli/Recompression.h"
#include "kernel/GuardedHandler.h"
#include "reduce/ExcelInstances.h"
#include "reduce/FileSize.h"
#include "reduce/TempWorkbook.h"
#include "reduce/TrimWorksheets.h"
#include "results/SaveResults.h"

namespace tess::cli {
namespace {

// Whatever happens, the instance ends and the temporary copy goes.
struct Cleanup {
    std::shared_ptr<automation::Application> app;
    QString temp;
    ~Cleanup() {
        if (app) {
            try {
                app->quit();
            } catch (...) {
                // Ending is best effort; the workbook's own outcome stands.
            }
        }
        if (!temp.isEmpty()) {
            QFile::remove(temp);
        }
    }
};

}  // namespace

Outcome reduceWorkbook(const PlannedWorkbook& planned) {
    Outcome outcome{planned.input, planned.output, ReadFileSize(planned.input), 0,
                    false,         planned.error};
    if (!planned.error.isEmpty()) {
        return outcome;
    }
    try {
        Cleanup cleanup;
        cleanup.app = OpenWorkbook(planned.input);
        auto books = cleanup.app->workbooks();
        auto book = books->item(books->count());
        TrimProgress quiet;
        TrimWorksheets(*book, quiet);
        cleanup.temp = createTempWorkbook(fileExtension(planned.input));
        book->saveAs(cleanup.temp.toStdString());
        if (planned.recompress) {
            recompressSaved(cleanup.temp, planned.output, planned.recompressThreads);
        }
        copyReplacing(cleanup.temp, planned.output);
        outcome.bytesAfter = ReadFileSize(planned.output);
        outcome.reduced = true;
    } catch (...) {
        outcome.error = describe(std::current_exception());
    }
    return outcome;
}

}  // namespace tess::cli
