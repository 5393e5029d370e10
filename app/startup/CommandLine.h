// SPDX-License-Identifier: Apache-2.0
// The window program's command line: paths to list, --help and --version.
#pragma once

#include <QString>
#include <QStringList>

namespace tess {

inline constexpr const char* kProgramUsage =
    "Usage: tessaline [PATH...]\n"
    "Opens the window in which workbooks are listed, reduced and saved as\n"
    "NAME-reduced.EXT. Each PATH is added to the list as if dropped on it: a file\n"
    "as it is, a folder as every file below it (names beginning with \"~\" left out).\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and exit\n"
    "tessaline-cli does the same without a window.\n";

// What the arguments ask for before any window exists: the usage text or
// the version line, so both work without a display. Looks at the raw
// arguments after the program's name, up to a "--".
enum class EarlyAnswer { None, Help, Version };
EarlyAnswer earlyAnswer(const QStringList& arguments);

// The paths to list, from the arguments left after the toolkit took its own
// options: each made absolute against currentFolder, as a drop names them,
// "." segments and doubled separators dropped (".." is kept: through a
// link it does not mean the folder above). "--" ends the options. Throws
// Failure for an option it does not know.
QStringList startupPaths(const QStringList& arguments, const QString& currentFolder);

}  // namespace tess
