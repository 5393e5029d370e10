// SPDX-License-Identifier: Apache-2.0
// The program's version as the build states it, for --version lines and
// the manual pages.
#pragma once

#include <QString>

namespace tess {

// "1.2.3", the project's version.
QString programVersion();

// The one line both programs print for --version: "NAME (Tessaline) 1.2.3".
QString versionLine(const QString& programName);

}  // namespace tess
