// SPDX-License-Identifier: Apache-2.0
// tessaline-cli: reduces workbooks without a display, many at a time.
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "checkedsave/CheckedSave.h"
#include "cli/BatchRunner.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/Explain.h"
#include "cli/ListRun.h"
#include "cli/Report.h"
#include "cli/WorkbookPlan.h"
#include "kernel/FileSystem.h"
#include "kernel/NativeName.h"
#include "kernel/PrintableText.h"
#include "kernel/Version.h"

namespace {

std::atomic<bool> g_cancel{false};

// The first Ctrl+C lets the workbooks under way finish (so no temporary file
// or half-done output stays behind) and skips the rest; a second one ends the
// program at once.
extern "C" void onInterrupt(int signal) {
    g_cancel.store(true);
    std::signal(signal, SIG_DFL);
}

int usageError(const QString& message) {
    tess::cli::write(stderr, QStringLiteral("tessaline-cli: ") + tess::printableText(message) +
                                 u'\n' + QString::fromLatin1(tess::cli::kUsage));
    return 2;
}

// Reports on each workbook in turn (the measuring trims use every processor
// for their parts); true when every workbook could be read whole.
bool explainAll(const QStringList& inputs, bool json) {
    bool allRead = true;
    for (const QString& input : inputs) {
        const auto e = tess::cli::explainWorkbook(input, QThread::idealThreadCount());
        tess::cli::write(stdout,
                         json ? tess::cli::explanationJson(e) : tess::cli::explanationText(e));
        allRead = allRead && e.figures.damage.empty() && e.trimError.isEmpty();
    }
    return allRead;
}

}  // namespace

int main(int argc, char** argv) {
    // File names are bytes: taken before Qt, which would turn what is not
    // UTF-8 into replacement characters, and before it may touch argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << tess::nameFromNative(argv[i]);
    }
    QCoreApplication app(argc, argv);
    checkedsave::ignoreFileSizeSignal();
    using namespace tess::cli;
    CliOptions options;
    try {
        options = parseOptions(arguments, QThread::idealThreadCount());
    } catch (const UsageError& e) {
        return usageError(e.message);
    }
    if (options.help) {
        write(stdout, QString::fromLatin1(kUsage));
        return 0;
    }
    if (options.version) {
        write(stdout, tess::versionLine(QStringLiteral("tessaline-cli")));
        return 0;
    }
    // A missing output folder is made, parents included, as other
    // converters' output options do; one that cannot be made ends the run
    // before any workbook is read.
    if (!options.outputFolder.isEmpty()) {
        std::error_code error;
        std::filesystem::create_directories(tess::nativePath(options.outputFolder), error);
        if (!tess::isFolder(options.outputFolder)) {
            write(stderr, QStringLiteral("tessaline-cli: cannot create the output folder %1: %2\n")
                              .arg(tess::printableText(options.outputFolder),
                                   error ? QString::fromLocal8Bit(error.message().c_str())
                                         : QStringLiteral("a file of that name is in the way")));
            return 1;
        }
    }
    if (!options.filesFrom.isEmpty()) {
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
        return runListed(options, g_cancel);
    }
    // A folder that cannot be read holds workbooks that go unreduced: said at
    // once, and the run counts as failed.
    QStringList problems, skipped;
    const QStringList inputs = collectWorkbooks(options.paths, problems, skipped);
    for (const QString& problem : std::as_const(problems)) {
        write(stderr, QStringLiteral("tessaline-cli: ") + tess::printableText(problem) + u'\n');
    }
    if (!options.quiet) {
        for (const QString& note : std::as_const(skipped)) {
            write(stderr, QStringLiteral("tessaline-cli: ") + tess::printableText(note) + u'\n');
        }
    }
    if (inputs.isEmpty()) {
        write(stderr, QStringLiteral("tessaline-cli: no workbooks found\n"));
        return 1;
    }

    if (options.explain) {
        return explainAll(inputs, options.json) && problems.isEmpty() ? 0 : 1;
    }
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);

    ProgressLine progress(!options.quiet);
    auto plan = planOutputs(inputs, options.outputFolder);
    const WorkbookSettings settings = workbookSettings(options, QThread::idealThreadCount());
    for (PlannedWorkbook& planned : plan) {
        planned.settings = settings;
    }
    const auto outcomes = runBatch(plan, options.jobs, g_cancel, std::ref(progress));
    progress.clear();

    if (options.json) {
        write(stdout, jsonLines(outcomes));
    } else {
        write(stderr, errorLines(outcomes));
        if (!options.quiet) {
            write(stdout, tableText(outcomes));
        }
    }
    const bool allReduced =
        std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.reduced; });
    return allReduced && problems.isEmpty() ? 0 : 1;
}
