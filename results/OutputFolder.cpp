// SPDX-License-Identifier: Apache-2.0
#include "results/OutputFolder.h"

#include <QDir>
#include <QFileInfo>

#include "kernel/FileSystem.h"
#include "kernel/Settings.h"

namespace tess {

QString SpecialFolderPath(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

QString DesktopFolder() {
    QString folder = SpecialFolderPath(QStandardPaths::DesktopLocation);
    // Many Linux accounts have no desktop folder although the platform names
    // one; a default that does not exist would only make every save fail.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    return withTrailingSlash(folder);
}

QString initialOutputFolder() {
    return GetSetting(settings_keys::kOutputFolder, DesktopFolder());
}

}  // namespace tess
