#include "cli/ReduceWorkbook.h"

#include <QFile>
#include <exception>

#include "cli/Recompression.h"
#include "files/FileSize.h"
#include "files/SaveResults.h"
#include "files/TempWorkbook.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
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

// The plain save goes straight to the output: the engine's save is checked to
// the end and goes through its own temporary file beside the output, and a
// killed run's leftover there is recorded.
void saveDirectly(const PlannedWorkbook& planned, bool& saving) {
    TrimProgress quiet;
    openTrimSave(
        planned.input.toStdString(),
        [&] {
            recordSaveTarget(planned.output);
            saving = true;
            return QFile::encodeName(planned.output).toStdString();
        },
        quiet);
}

// The temporary copy goes, whatever happens.
struct RemoveFile {
    QString path;
    ~RemoveFile() {
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
};

// Recompressing needs the saved package whole before the output is written:
// it is saved into the temporary folder, recompressed there and then copied
// to the output with the same checks as "Save Results".
void saveRecompressed(const PlannedWorkbook& planned) {
    RemoveFile temp;
    TrimProgress quiet;
    openTrimSave(
        planned.input.toStdString(),
        [&] {
            temp.path = createTempWorkbook(fileExtension(planned.input));
            return QFile::encodeName(temp.path).toStdString();
        },
        quiet);
    recompressSaved(temp.path, planned.output, planned.recompressThreads);
    copyReplacing(temp.path, planned.output, planned.input);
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
        if (planned.recompress) {
            saveRecompressed(planned);
        } else {
            saveDirectly(planned, saving);
        }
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
