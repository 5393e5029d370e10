// SPDX-License-Identifier: Apache-2.0
// A temporary program folder: the files "beside the program" for one test.
#pragma once

#include <QFile>

#include "kernel/FileSystem.h"
#include "tests/support/TempDir.h"

namespace tess::test {

struct ProgramFolder : TempDir {
    ProgramFolder() { setProgramFolder(path()); }
    ~ProgramFolder() { setProgramFolder(QString()); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Copies one of the shipped assets into the folder.
    void ship(const QString& relative) const {
        QFile source(QStringLiteral(TESS_SOURCE_DIR "/assets/") + relative);
        if (source.open(QIODevice::ReadOnly)) {
            write(relative, source.readAll());
        }
    }
};

}  // namespace tess::test
