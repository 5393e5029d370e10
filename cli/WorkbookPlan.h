// SPDX-License-Identifier: Apache-2.0
// Which workbooks a command line names, and where each reduced copy goes.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "automation/Automation.h"

namespace tess::cli {

// Files as given; folders contribute every file below them whose name
// matches "*.xl*" (any case), leaving out "~" names (lock files of open
// workbooks) and hidden folders, in the order adding the folder in the window
// gives. Folders that cannot be read are described in problems. Found in a
// folder and left out, each described in skipped: NAME-reduced.EXT beside
// NAME.EXT (an earlier run's output, replaced by this run) and files in
// subfolders that a link leads outside the folder given.
QStringList collectWorkbooks(const QStringList& paths, QStringList& problems, QStringList& skipped);

// What the options ask of every workbook of a run, kept together so that
// every way of naming workbooks hands all of it on at once.
struct WorkbookSettings {
    // How hard the saved package is deflated again.
    automation::Recompression recompression = automation::Recompression::None;
    int recompressThreads = 1;  // parts deflated at a time
    bool deep = false;          // consolidate cell formats and shared strings
};

struct PlannedWorkbook {
    QString input;
    QString output;
    QString error;  // set when the workbook must not be reduced
    WorkbookSettings settings{};
};

// NAME-reduced.EXT beside the input or in outputFolder. A second input that
// would write the same file as an earlier one, or a file that is one of the
// inputs, is refused rather than silently overwriting it, and so is writing
// beside an input in /dev, /proc or /sys (such as /dev/stdin).
std::vector<PlannedWorkbook> planOutputs(const QStringList& inputs, const QString& outputFolder);

// One spelling per file, so "a/../b.xlsx", "b.xlsx" and a link to it meet;
// for a file not made yet, its folder's real path and its name.
QString fileIdentity(const QString& path);

// NAME-reduced.EXT beside the input or in outputFolder, refused (error set)
// beside an input in /dev, /proc or /sys; no check against other inputs.
PlannedWorkbook outputFor(const QString& input, const QString& outputFolder);

}  // namespace tess::cli
