// SPDX-License-Identifier: Apache-2.0
// Reading a Windows cursor file (.CUR): its first image and its hot spot.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <optional>

namespace tess {

struct CursorFile {
    // The same file restated as an icon file, which image readers understand;
    // a cursor differs from an icon only in two header fields.
    QByteArray iconData;
    QPoint hotSpot;
};

// nullopt when bytes are not a cursor file with at least one whole image.
std::optional<CursorFile> parseCursorFile(const QByteArray& bytes);

}  // namespace tess
