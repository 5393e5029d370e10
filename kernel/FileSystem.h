// SPDX-License-Identifier: Apache-2.0
// Small file-system helpers shared by the windows.
#pragma once

#include <QString>

namespace tess {

// True when the file system can report the path's last-modified time: an
// existing file, or an existing folder. Never fails.
bool FileExists(const QString& path);

// Whether path names a folder (links followed), and the path with every link
// and "." or ".." resolved (empty when it does not exist). Both take names
// as bytes (see NativeName.h), which Qt's file classes do not.
bool isFolder(const QString& path);
QString realPath(const QString& path);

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

// Paths as the program spells them: "/" separators, a folder named without a
// trailing one except where names are appended to it. The one place that
// adds or strips separators.
//
// "/a/b//" -> "/a/b"; the root stays "/".
QString withoutTrailingSlashes(const QString& path);
// "/a/b" -> "/a/b/"; a folder already ending in "/" is kept as it is.
QString withTrailingSlash(const QString& folder);
// folder + "/" + name, with a single separator when folder already ends in one.
QString joinPath(const QString& folder, const QString& name);

}  // namespace tess
