// SPDX-License-Identifier: Apache-2.0
// Every test program starts here: a QApplication on the offscreen platform and
// a settings file of its own, so no test reads or writes the user's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "kernel/Settings.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    tess::setSettingsFile(settingsDir.filePath(QStringLiteral("settings.ini")));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
