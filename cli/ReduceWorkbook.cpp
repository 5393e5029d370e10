#include "cli/ReduceWorkbook.h"

#include <QFile>
#include <exception>

#include "kernel/GuardedHandler.h"
#include "reduce/FileSize.h"
#include "reduce/TempWorkbook.h"
#include "results/SaveResults.h"
#include "trim/OpenTrimSave.h"

namespace tess::cli {
namespace {

// Whatever happens, the temporary copy goes.
struct RemoveOnExit {
    QString temp;
    ~RemoveOnExit() {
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
        RemoveOnExit cleanup;
        TrimProgress quiet;
        openTrimSave(
            planned.input.toStdString(),
            [&] {
                cleanup.temp = createTempWorkbook(fileExtension(planned.input));
                return cleanup.temp.toStdString();
            },
            quiet);
        copyReplacing(cleanup.temp, planned.output);
        outcome.bytesAfter = ReadFileSize(planned.output);
        outcome.reduced = true;
    } catch (...) {
        outcome.error = describe(std::current_exception());
    }
    return outcome;
}

}  // namespace tess::cli
