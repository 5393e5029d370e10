// SPDX-License-Identifier: Apache-2.0
// The folder routines shared by every way of adding many files at once.
// Folder lists hold paths that end in "/"; names are bare file names.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tess {

// Called while walking so the windows stay responsive.
using YieldFn = std::function<void()>;

// Appends to folders every folder below the folders already in it, level by
// level: the given folders first, then all folders one level below them
// (grouped by parent in list order, each group in name order), then the next
// level down. Hidden folders (names starting with ".") and names containing
// "?" are neither listed nor entered; a folder reached a second time (through
// a link) is not entered again, so linked loops end. descend false stops
// after one level.
//
// Folders that cannot be read are skipped and the walk goes on; when there
// were any, a Failure naming them is thrown after folders has been extended
// with everything that was found.
void CollectSubFolders(QStringList& folders, bool descend, const YieldFn& yield);

// The names of the files (not folders) in folder that match the wildcard
// pattern, hidden files included, in name order. Empty when nothing matches
// or the folder cannot be read. folder may end in "/" or not.
QStringList ListFiles(const QString& folder, const QString& pattern);

// Repairs a path built as folder + "/" + name when the folder is the root "/":
// the doubled separator at the very start becomes one.
QString foldRootSeparator(const QString& path);

}  // namespace tess
