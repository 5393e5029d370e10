// SPDX-License-Identifier: Apache-2.0
// The custom pointer picture loaded from a Windows cursor file.
#pragma once

#include <QCursor>
#include <QString>
#include <optional>

namespace tess {

// The cursor in path with its hot spot, or nullopt when the file is missing
// or does not hold a usable cursor.
std::optional<QCursor> loadCursorFile(const QString& path);

}  // namespace tess
