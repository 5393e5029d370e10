#include "OutputFolder.h"

#include <QDir>

#include "Settings.h"

namespace tess {

QString SpecialFolderPath(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

QString DesktopFolder() {
    QString folder = SpecialFolderPath(QStandardPaths::DesktopLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString initialOutputFolder() {
    return GetSetting(settings_keys::kOutputFolder, DesktopFolder());
}

}  // namespace tess
