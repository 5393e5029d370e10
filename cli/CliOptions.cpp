// SPDX-License-Identifier: Apache-2.0
#include "cli/CliOptions.h"

#include <optional>

namespace tess::cli {
namespace {

// Steps i onto the value, so the caller's loop skips it: for "-o out" at i 0 it returns "out" with
// i 1. An option given last throws.
QString takeValue(const QStringList& args, qsizetype& i, const QString& option) {
    if (i + 1 >= args.size()) {
        throw UsageError{option + QStringLiteral(" needs a value")};
    }
    return args.at(++i);
}

// toInt rejects empty text, "4x" and values out of int range; the bounds 1 and 1024 are inclusive,
// so "-j0" is a usage error.
int parseJobs(const QString& text) {
    bool ok = false;
    const int jobs = text.toInt(&ok);
    if (!ok || jobs < 1 || jobs > 1024) {
        throw UsageError{QStringLiteral("-j wants a number of workbooks at a time from 1 to "
                                        "1024, not \"%1\"")
                             .arg(text)};
    }
    return jobs;
}

// --best and --trim-only each say how hard to recompress; given both, which
// the user meant cannot be told.
void setRecompression(CliOptions& options, automation::Recompression wanted, const QString& arg,
                      std::optional<QString>& setBy) {
    // Only a different setting throws: --best twice, or --best with --recompress, leaves the same
    // value. The first such option is never checked against the default, and setBy names the
    // latest option.
    if (setBy && options.recompression != wanted) {
        throw UsageError{
            QStringLiteral("%1 and %2 contradict each other: give one of them").arg(*setBy, arg)};
    }
    options.recompression = wanted;
    setBy = arg;
}

// The paths come either from the command line or from one list, so that a
// stray argument beside a list is never taken as one more workbook.
void checkPathSources(const CliOptions& options) {
    // -0 may come before --files-from on the line; this runs after the whole line is read.
    if (options.nulSeparated && options.filesFrom.isEmpty()) {
        throw UsageError{QStringLiteral("-0 goes with --files-from")};
    }
    if (!options.filesFrom.isEmpty() && !options.paths.isEmpty()) {
        throw UsageError{QStringLiteral(
            "give the workbooks either as arguments or with --files-from, not both")};
    }
    if (options.filesFrom.isEmpty() && options.paths.isEmpty()) {
        throw UsageError{QStringLiteral("no workbook or folder given")};
    }
}

}  // namespace

// recompressThreads comes from the caller, not from the options.
WorkbookSettings workbookSettings(const CliOptions& options, int recompressThreads) {
    WorkbookSettings settings;
    settings.recompression = options.recompression;
    settings.deep = options.deep;
    settings.recompressThreads = recompressThreads;
    return settings;
}

CliOptions parseOptions(const QStringList& args, int defaultJobs) {
    CliOptions options;
    // A default below 1 becomes 1.
    options.jobs = defaultJobs < 1 ? 1 : defaultJobs;
    bool onlyPaths = false;
    std::optional<QString> recompressionSetBy;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A lone "-" is a path though it starts with '-'. After "--" every argument is a path, a
        // second "--" included.
        if (onlyPaths || !arg.startsWith(u'-') || arg == QStringLiteral("-")) {
            options.paths << arg;
        } else if (arg == QStringLiteral("--")) {
            onlyPaths = true;
        } else if (arg == QStringLiteral("-o")) {
            options.outputFolder = takeValue(args, i, arg);
            // An empty folder name would quietly mean "beside each input".
            if (options.outputFolder.isEmpty()) {
                throw UsageError{QStringLiteral("-o needs a folder, not an empty name")};
            }
        } else if (arg == QStringLiteral("-j")) {
            options.jobs = parseJobs(takeValue(args, i, arg));
        } else if (arg.startsWith(QStringLiteral("-j")) && arg.size() > 2) {
            options.jobs = parseJobs(arg.mid(2));
        } else if (arg == QStringLiteral("--json")) {
            options.json = true;
        } else if (arg == QStringLiteral("--best") || arg == QStringLiteral("--recompress")) {
            setRecompression(options, automation::Recompression::Best, arg, recompressionSetBy);
        } else if (arg == QStringLiteral("--trim-only")) {
            setRecompression(options, automation::Recompression::None, arg, recompressionSetBy);
        } else if (arg == QStringLiteral("--deep")) {
            options.deep = true;
        } else if (arg == QStringLiteral("--explain")) {
            options.explain = true;
        } else if (arg == QStringLiteral("-q")) {
            options.quiet = true;
        } else if (arg == QStringLiteral("-h") || arg == QStringLiteral("--help")) {
            options.help = true;
        } else if (arg == QStringLiteral("--version")) {
            options.version = true;
        } else if (arg == QStringLiteral("--files-from")) {
            // A second --files-from is refused even when it names the same file.
            if (!options.filesFrom.isEmpty()) {
                throw UsageError{QStringLiteral("--files-from is given twice")};
            }
            options.filesFrom = takeValue(args, i, arg);
            if (options.filesFrom.isEmpty()) {
                throw UsageError{QStringLiteral("--files-from needs a file, not an empty name")};
            }
        } else if (arg == QStringLiteral("-0")) {
            options.nulSeparated = true;
        } else {
            throw UsageError{QStringLiteral("unknown option %1").arg(arg)};
        }
    }
    // With help or version the path checks are skipped, so "--help" alone is accepted; unknown
    // options have already thrown in the loop.
    if (options.help || options.version) {
        return options;
    }
    checkPathSources(options);
    return options;
}

}  // namespace tess::cli
