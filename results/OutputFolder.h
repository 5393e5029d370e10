// SPDX-License-Identifier: Apache-2.0
// Where "Save Results" writes: a folder text that defaults to the desktop and
// is remembered between program starts.
#pragma once

#include <QStandardPaths>
#include <QString>

namespace tess {

// The location's path, or empty when the platform cannot name it.
QString SpecialFolderPath(QStandardPaths::StandardLocation location);
// The user's desktop folder followed by "/"; the home folder when the desktop
// cannot be named or does not exist, so the default always names somewhere real.
QString DesktopFolder();
// The folder text to show when the results window is first made: the stored
// one (even empty, even gone), else the desktop.
QString initialOutputFolder();

}  // namespace tess
