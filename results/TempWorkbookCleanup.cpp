// SPDX-License-Identifier: Apache-2.0
#include "results/TempWorkbookCleanup.h"

#include <QFile>
#include <QFileInfo>

namespace tess {

bool isRemovableTempWorkbook(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() && info.isFile() && !info.isHidden();
}

void deleteTempWorkbooks(const QStringList& paths) {
    for (const QString& path : paths) {
        if (isRemovableTempWorkbook(path)) {
            QFile::remove(path);
        }
    }
}

}  // namespace tess
