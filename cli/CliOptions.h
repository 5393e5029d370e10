// The command line of tessaline-cli.
#pragma once

#include <QString>
#include <QStringList>

namespace tess::cli {

struct CliOptions {
    QString outputFolder;  // empty: beside each input
    int jobs = 1;
    bool json = false;
    bool quiet = false;
    bool help = false;
    QStringList paths;
};

inline constexpr const char* kUsage =
    "Usage: tessaline-cli [-o DIR] [-j N] [--json] [-q] PATH...\n"
    "Makes spreadsheet workbooks smaller: on every worksheet the rows below and the\n"
    "columns right of the last cell with content are deleted. Each PATH is a workbook\n"
    "or a folder (every *.xl* file below it). NAME.EXT is saved as NAME-reduced.EXT\n"
    "beside its input, or into DIR; inputs are never changed.\n"
    "  -o DIR   save the reduced workbooks into DIR (made when missing)\n"
    "  -j N     reduce N workbooks at a time (default: the number of processors)\n"
    "  --json   print one JSON object per workbook and nothing else\n"
    "  -q       print only errors\n"
    "Exit status: 0 all reduced, 1 some failed, 2 usage error.\n";

// Parses the arguments after the program name. Throws UsageError.
CliOptions parseOptions(const QStringList& arguments, int defaultJobs);

struct UsageError {
    QString message;
};

}  // namespace tess::cli
