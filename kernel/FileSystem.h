// Small file-system helpers shared by the windows.
#pragma once

#include <QString>

namespace tess {

// True when the file system can report the path's last-modified time: an
// existing file, or an existing folder. Never fails.
bool FileExists(const QString& path);

// The order in which the program lists names: case-insensitive, with a
// case-sensitive tie break so that listings are stable and read the way file
// managers show them. Every listing uses it, so the splash picture and the
// folder walks agree on which file comes first.
bool nameOrderLess(const QString& a, const QString& b);

// The folder of the running executable, without a trailing separator.
QString programFolder();
// programFolder() + "/" + relative; relative has no leading separator.
QString besideProgram(const QString& relative);
// For tests: pretend the program lives in folder (empty restores the real one).
void setProgramFolder(const QString& folder);

}  // namespace tess
