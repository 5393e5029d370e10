// SPDX-License-Identifier: Apache-2.0
// A temporary folder for one test, with helpers to lay out files in it.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tess::test {

class TempDir {
  public:
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

    // Creates relative (and its folders) holding contents; returns its path.
    QString write(const QString& relative, const QByteArray& contents = {}) const {
        const QString full = file(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(contents);
        }
        return full;
    }
    QString mkdir(const QString& relative) const {
        QDir().mkpath(file(relative));
        return file(relative);
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace tess::test
