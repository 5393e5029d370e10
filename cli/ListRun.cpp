// SPDX-License-Identifier: Apache-2.0
#include "cli/ListRun.h"

#include <QThread>

#include "cli/BatchRunner.h"
#include "cli/Console.h"
#include "cli/Explain.h"
#include "cli/ListedWorkbooks.h"
#include "cli/Report.h"
#include "cli/StreamedTable.h"
#include "kernel/Failure.h"

namespace tess::cli {
namespace {

// A list that names no workbook (the empty share of a split list) is no
// failure: nothing was left undone. What could not be read still is.
int nothingListed(const ListedPaths& paths, const QString& listName) {
    // For example, a list whose only folder could not be read exits 1, while an empty list with
    // nothing wrong exits 0.
    note(QStringLiteral("no workbooks found in %1").arg(listName));
    return paths.hadProblems() ? 1 : 0;
}

// Explains each path as it is read, one at a time on this thread, giving each workbook every
// processor for its own measurements.
int explainListed(ListedPaths& paths, const QString& listName, bool json) {
    bool allRead = true;
    std::size_t count = 0;
    while (const std::optional<QString> path = paths.next()) {
        const auto e = explainWorkbook(*path, QThread::idealThreadCount());
        write(stdout, json ? explanationJson(e) : explanationText(e));
        // A workbook counts as read whole only when it has no damage and no trimError.
        allRead = allRead && e.figures.damage.empty() && e.trimError.isEmpty();
        ++count;
    }
    if (count == 0) {
        return nothingListed(paths, listName);
    }
    return allRead && !paths.hadProblems() ? 0 : 1;
}

int reduceListed(ListedPaths& paths, const QString& listName, const CliOptions& options,
                 const std::atomic<bool>& cancel, ProgressLine& progress) {
    // The source takes paths from the list on demand, so reading the list and reducing overlap;
    // every workbook gets the same settings.
    ListedWorkbooks source(paths, options.outputFolder,
                           workbookSettings(options, QThread::idealThreadCount()), cancel);
    StreamSettings run;
    run.jobs = options.jobs;
    // Room for the other workers to go on well past one slow workbook.
    run.window = std::max<std::size_t>(1024, 16 * static_cast<std::size_t>(options.jobs));

    StreamedTable table;
    bool allReduced = true;
    bool headed = false;
    runStream(
        source, run, cancel,
        [&](const Outcome& o) {
            allReduced = allReduced && o.reduced;
            // The progress line is blanked before each report, so the report is not drawn over it.
            progress.clear();
            if (options.json) {
                // With --json only the JSON lines are written; the error lines and the table are
                // skipped.
                write(stdout, jsonLines({o}));
                return;
            }
            write(stderr, errorLines({o}));
            if (!options.quiet) {
                // The header goes before the first row only, so a run that reports nothing prints
                // no header.
                write(stdout, (headed ? QString() : table.header()) + table.row(o));
                headed = true;
            }
        },
        std::ref(progress));
    progress.clear();
    // Nothing taken and nothing left unread means the list named no workbook; a cancelled run that
    // took none still prints the total and the cancellation note.
    if (source.taken() == 0 && !source.leftUnread()) {
        return nothingListed(paths, listName);
    }
    if (!options.json && !options.quiet) {
        write(stdout, table.total());
    }
    if (source.leftUnread()) {
        note(QStringLiteral("cancelled: the rest of %1 was not read").arg(listName));
    }
    // Cancellation alone makes the status 1, even when every workbook taken was reduced.
    return allReduced && !paths.hadProblems() && !source.leftUnread() ? 0 : 1;
}

}  // namespace

int runListed(const CliOptions& options, const std::atomic<bool>& cancel) {
    std::optional<NameList> names;
    try {
        // Building the NameList opens the list; a failure is noted and exits 1 before any progress
        // line is drawn.
        names.emplace(options.filesFrom, options.nulSeparated);
    } catch (const Failure& e) {
        note(e.description());
        return 1;
    }
    ProgressLine progress(!options.quiet);
    // Problems always reach standard error; other notices, such as skipped files, only when not
    // quiet.
    ListedPaths paths(*names, [&](const QString& text, bool problem) {
        if (problem || !options.quiet) {
            progress.clear();
            note(text);
        }
    });
    if (options.explain) {
        return explainListed(paths, names->displayName(), options.json);
    }
    return reduceListed(paths, names->displayName(), options, cancel, progress);
}

}  // namespace tess::cli
