// SPDX-License-Identifier: Apache-2.0
#include "widgets/CursorFile.h"

#include <QtEndian>

namespace tess {
namespace {

constexpr int kDirSize = 6;     // reserved, type, count
constexpr int kEntrySize = 16;  // one directory entry
constexpr quint16 kTypeIcon = 1, kTypeCursor = 2;

quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
void put16(QByteArray& b, qsizetype at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}

// Bit depth of the image: from its bitmap header, or 32 for a PNG image,
// which carries its own.
quint16 imageBitCount(const QByteArray& b, quint32 offset, quint32 size) {
    static const QByteArray pngMagic("\x89PNG", 4);
    if (b.mid(offset, 4) == pngMagic) {
        return 32;
    }
    if (size < 16) {
        return 0;
    }
    return u16(b, offset + 14);  // biBitCount
}

}  // namespace

std::optional<CursorFile> parseCursorFile(const QByteArray& bytes) {
    if (bytes.size() < kDirSize + kEntrySize) {
        return std::nullopt;
    }
    if (u16(bytes, 0) != 0 || u16(bytes, 2) != kTypeCursor || u16(bytes, 4) == 0) {
        return std::nullopt;
    }
    const qsizetype entry = kDirSize;
    const quint32 size = u32(bytes, entry + 8);
    const quint32 offset = u32(bytes, entry + 12);
    if (offset < kDirSize + kEntrySize || size == 0 ||
        static_cast<qint64>(offset) + size > bytes.size()) {
        return std::nullopt;
    }
    const quint16 bitCount = imageBitCount(bytes, offset, size);
    if (bitCount == 0) {
        return std::nullopt;
    }

    CursorFile cursor;
    cursor.hotSpot = QPoint(u16(bytes, entry + 4), u16(bytes, entry + 6));
    // Keep only the first image: one directory entry pointing at the same data.
    cursor.iconData = bytes;
    put16(cursor.iconData, 2, kTypeIcon);
    put16(cursor.iconData, 4, 1);
    put16(cursor.iconData, entry + 4, 1);  // planes
    put16(cursor.iconData, entry + 6, bitCount);
    return cursor;
}

}  // namespace tess
