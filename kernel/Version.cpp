// SPDX-License-Identifier: Apache-2.0
#include "kernel/Version.h"

namespace tess {

QString programVersion() {
    // Defined for this file alone by the build, so a new version rebuilds
    // one file rather than every file that includes a header.
    return QStringLiteral(TESS_VERSION);
}

QString versionLine(const QString& programName) {
    return QStringLiteral("%1 (Tessaline) %2\n").arg(programName, programVersion());
}

}  // namespace tess
