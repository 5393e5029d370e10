// SPDX-License-Identifier: Apache-2.0
#include "widgets/HandCursor.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include "kernel/FileSystem.h"
#include "widgets/CursorFile.h"

namespace tess {

// Reads the file, lets parseCursorFile restate its first image as an icon, decodes that with Qt's
// ICO reader and builds the cursor; any failing step gives nullopt.
std::optional<QCursor> loadCursorFile(const QString& path) {
    if (!FileExists(path)) {
        return std::nullopt;
    }
    QFile file(path);
    // A cursor is tiny; a bigger file is not one, whatever its name.
    constexpr qint64 kMaxCursorBytes = 1 << 20;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCursorBytes) {
        return std::nullopt;
    }
    const auto cursor = parseCursorFile(file.readAll());
    if (!cursor) {
        return std::nullopt;
    }
    // iconData carries icon header fields, which the ICO reader accepts.
    const QImage image = QImage::fromData(cursor->iconData, "ICO");
    if (image.isNull()) {
        return std::nullopt;
    }
    // A hot spot outside the image is clamped to its last column or row: (40, 5) on a 32×32 image
    // becomes (31, 5).
    const QPoint hot(std::min(cursor->hotSpot.x(), image.width() - 1),
                     std::min(cursor->hotSpot.y(), image.height() - 1));
    return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
}

}  // namespace tess
