// SPDX-License-Identifier: Apache-2.0
#include "filelist/BrowseFolder.h"

#include "kernel/Dialogs.h"
#include "kernel/FileSystem.h"

namespace tess {

QString BrowseFolder(QObject* owner, const QString& instruction) {
    // Whatever the dialog hands back, callers append "/" + name themselves.
    return withoutTrailingSlashes(dialogs().browseFolder(owner, instruction));
}

}  // namespace tess
