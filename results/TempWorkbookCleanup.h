// SPDX-License-Identifier: Apache-2.0
// Removing the temporary workbooks a run left behind.
#pragma once

#include <QStringList>

namespace tess {

// True when path is a visible regular file the program may remove: links,
// folders and hidden files are never the program's own temporary workbooks.
bool isRemovableTempWorkbook(const QString& path);

// Removes every removable path, ignoring failures (a file in use stays).
void deleteTempWorkbooks(const QStringList& paths);

}  // namespace tess
