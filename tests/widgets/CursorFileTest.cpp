// SPDX-License-Identifier: Apache-2.0
// Reading the hand pointer's cursor file: its hot spot and its first image.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "widgets/CursorFile.h"

namespace {
// A cursor file: directory, one entry, then a 32-bit bitmap image of size px.
QByteArray cursorBytes(int size, int hotX, int hotY) {
    // A 40-byte bitmap info header, then 32-bit pixels, then a 1-bit mask whose rows pad to 4
    // bytes, which is size x 4 bytes for sizes up to 32. For 32 px that is 40 + 4096 + 128 = 4264
    // bytes. The height is doubled to cover pixels and mask.
    QByteArray dib(40 + size * size * 4 + size * 4, '\0');
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(size, dib.data() + 4);
    qToLittleEndian<qint32>(size * 2, dib.data() + 8);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(32, dib.data() + 14);
    // A six-byte directory (type 2, a cursor; one entry) plus one 16-byte entry. The entry holds
    // width, height, the hot spot at offsets 10 and 12, the image size and the image offset, 22.
    QByteArray head(22, '\0');
    qToLittleEndian<quint16>(2, head.data() + 2);
    qToLittleEndian<quint16>(1, head.data() + 4);
    head[6] = static_cast<char>(size);
    head[7] = static_cast<char>(size);
    qToLittleEndian<quint16>(hotX, head.data() + 10);
    qToLittleEndian<quint16>(hotY, head.data() + 12);
    qToLittleEndian<quint32>(dib.size(), head.data() + 14);
    qToLittleEndian<quint32>(22, head.data() + 18);
    return head + dib;
}
}  // namespace

// The restated icon has type 1, and where the cursor kept the hot spot's Y it holds the bit count,
// 32.
TEST(CursorFile, KeepsTheHotSpotAndRestatesAsAnIcon) {
    const auto cursor = tess::parseCursorFile(cursorBytes(32, 9, 4));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotSpot, QPoint(9, 4));
    EXPECT_EQ(qFromLittleEndian<quint16>(cursor->iconData.constData() + 2), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(cursor->iconData.constData() + 12), 32);

    QFile shipped(QStringLiteral(TESS_SOURCE_DIR "/assets/HAND-M.CUR"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tess::parseCursorFile(shipped.readAll()));
}

// 21 bytes is one short of directory plus entry. Dropping the last byte cuts the image short, and
// 0xFFFFFFF0 puts the image far past the data.
TEST(CursorFile, RejectsWhatIsNotAWholeCursor) {
    const QByteArray good = cursorBytes(16, 0, 0);
    EXPECT_FALSE(tess::parseCursorFile(QByteArray()));
    EXPECT_FALSE(tess::parseCursorFile(good.left(21)));
    EXPECT_FALSE(tess::parseCursorFile(good.left(good.size() - 1)));  // image cut short
    QByteArray icon = good;
    icon[2] = 1;  // an icon, not a cursor
    EXPECT_FALSE(tess::parseCursorFile(icon));
    QByteArray farOffset = good;
    qToLittleEndian<quint32>(0xFFFFFFF0u, farOffset.data() + 18);
    EXPECT_FALSE(tess::parseCursorFile(farOffset));
}
