// SPDX-License-Identifier: Apache-2.0
// The command line of tessaline-cli.
#pragma once

#include <QString>
#include <QStringList>

#include "automation/Automation.h"
#include "cli/WorkbookPlan.h"

namespace tess::cli {

struct CliOptions {
    QString outputFolder;  // empty: beside each input
    int jobs = 1;
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    // How hard every saved package is deflated again: --best, --trim-only.
    automation::Recompression recompression = automation::Recompression::Standard;
    bool explain = false;  // report where the bytes are; write nothing
    bool deep = false;     // also remove unused and duplicate cell formats and strings
    QStringList paths;
    QString filesFrom;          // a list of paths ("-": standard input); empty: none
    bool nulSeparated = false;  // the list's names end in NUL bytes, not newlines
};

inline constexpr const char* kUsage =
    "Usage: tessaline-cli [-o DIR] [-j N] [--json] [-q] [--best|--trim-only] [--deep] PATH...\n"
    "       tessaline-cli [OPTION]... --files-from LIST [-0]\n"
    "       tessaline-cli --explain [--json] PATH...\n"
    "Makes spreadsheet workbooks smaller: on every worksheet the rows below and the\n"
    "columns right of the last cell with content are deleted. Each PATH is a workbook\n"
    "or a folder (every *.xl* file below it). NAME.EXT is saved as NAME-reduced.EXT\n"
    "beside its input, or into DIR; inputs are never changed. The parts of .xlsx,\n"
    ".xlsm, .xltx, .xltm and .xlsb packages are deflated again, keeping each part's\n"
    "bytes as trimmed, and their PNG and JPEG pictures made smaller with the same\n"
    "pixels; .xls workbooks are saved as trimmed.\n"
    "  -o DIR   save the reduced workbooks into DIR (made when missing)\n"
    "  -j N     reduce N workbooks at a time (default: the number of processors)\n"
    "  --json   print one JSON object per workbook and nothing else\n"
    "  -q       print only errors\n"
    "  --best   the smallest packages: every part and PNG's image data deflated both\n"
    "           at libdeflate's strongest level and with zopfli, keeping the smaller;\n"
    "           about 2 % below the default and never above advzip -4, but about a\n"
    "           hundred times slower: some 5 s of CPU per MB of XML, minutes for a\n"
    "           sheet of 50 MB (--recompress is its old name)\n"
    "  --trim-only  only trim: save the packages as the trim writes them, without\n"
    "           deflating them again (fastest, larger)\n"
    "  --deep   also remove the cell formats no cell, row or column uses, duplicate\n"
    "           formats, the fonts, fills and borders left unused, and duplicate and\n"
    "           unused shared strings (.xlsx/.xlsm/.xltx/.xltm/.xlsb; .xls kept as it is)\n"
    "  --explain     write nothing; print each workbook's size, every worksheet's used\n"
    "           range and content end, its largest parts, and what trimming and\n"
    "           recompression (default and --best) would save\n"
    "  --files-from LIST  read the PATHs from LIST, one a line (\"-\": standard input),\n"
    "           as they come; reported in the list's order\n"
    "  -0       the names in LIST end in NUL bytes, as find -print0 writes them\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n"
    "Examples: tessaline-cli --best -o out/ book.xlsx\n"
    "          tessaline-cli --explain --json book.xlsx\n"
    "          find shares/ -name '*.xl*' -print0 | tessaline-cli --files-from - -0 --json\n"
    "Exit status: 0 all reduced, 1 some failed, 2 usage error.\n";

// Parses the arguments after the program name. Throws UsageError.
CliOptions parseOptions(const QStringList& arguments, int defaultJobs);

// What the options ask of every workbook, however it is named (argument,
// folder or list).
WorkbookSettings workbookSettings(const CliOptions& options, int recompressThreads);

struct UsageError {
    QString message;
};

}  // namespace tess::cli
