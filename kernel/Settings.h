// SPDX-License-Identifier: Apache-2.0
// The per-user settings store: text values under application "Quorvane",
// section "Tessaline". Nothing is cached: every read goes to the store.
#pragma once

#include <QString>

namespace tess {

namespace settings_keys {
inline const QString kShowAgain = QStringLiteral("ShowAgain");
inline const QString kOutputFolder = QStringLiteral("Output Folder");
inline const QString kExtension = QStringLiteral("Extension");
}  // namespace settings_keys

// Reads key; returns defaultValue when the key (or the whole store) is missing.
QString GetSetting(const QString& key, const QString& defaultValue = QString());
// Writes key, creating whatever is missing.
void SaveSetting(const QString& key, const QString& value);
// True when the key exists.
bool HasSetting(const QString& key);

// Keeps the store in the given file instead of the user's; tests use this so
// they never touch the user's settings. An empty path restores the default.
void setSettingsFile(const QString& path);
// The file that holds the store now.
QString settingsFile();

}  // namespace tess
