// SPDX-License-Identifier: Apache-2.0
#include "kernel/Settings.h"

#include <QSettings>
#include <memory>

namespace tess {
namespace {

const QString kApplication = QStringLiteral("Quorvane");
const QString kSection = QStringLiteral("Tessaline");

// Empty means the user's own store.
QString& overridePath() {
    static QString path;
    return path;
}

// A fresh QSettings per access, so a value written anywhere is seen by the
// next read at once.
std::unique_ptr<QSettings> openStore() {
    std::unique_ptr<QSettings> s;
    if (overridePath().isEmpty()) {
        // Organization and application are both "Quorvane", in INI format under the user's
        // configuration location.
        s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication,
                                        kApplication);
    } else {
        s = std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
    }
    // Every key sits in this group, so "Extension" is stored as "Tessaline/Extension".
    s->beginGroup(kSection);
    return s;
}

}  // namespace

QString GetSetting(const QString& key, const QString& defaultValue) {
    return openStore()->value(key, defaultValue).toString();
}

void SaveSetting(const QString& key, const QString& value) {
    auto store = openStore();
    store->setValue(key, value);
    // Writes at once, so the next freshly opened store reads the value and a process ended by
    // std::quick_exit, which skips destructors, keeps it.
    store->sync();
}

bool HasSetting(const QString& key) {
    return openStore()->contains(key);
}

void setSettingsFile(const QString& path) {
    overridePath() = path;
}

QString settingsFile() {
    // Opens a store so the answer follows the current override.
    return openStore()->fileName();
}

}  // namespace tess
