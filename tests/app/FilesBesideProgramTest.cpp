// Reading the optional files beside the program: existence, the splash
// picture and its setting, and the cursor file.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QtEndian>

#include "app/startup/CursorFile.h"
#include "app/startup/SplashPolicy.h"
#include "kernel/FileSystem.h"
#include "kernel/Settings.h"
#include "tests/app/ProgramFolder.h"

using tess::test::ProgramFolder;
using tess::test::TempDir;

TEST(Paths, FoldersLoseTrailingSlashesButTheRootStaysAndJoinWithOne) {
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/data/out/")),
              QStringLiteral("/data/out"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/data/out//")),
              QStringLiteral("/data/out"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("//")), QStringLiteral("/"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QString()), QString());
    EXPECT_EQ(tess::joinPath(QStringLiteral("/data"), QStringLiteral("a.xls")),
              QStringLiteral("/data/a.xls"));
    EXPECT_EQ(tess::joinPath(QStringLiteral("/data/"), QStringLiteral("a.xls")),
              QStringLiteral("/data/a.xls"));
    EXPECT_EQ(tess::joinPath(QStringLiteral("/"), QStringLiteral("a.xls")),
              QStringLiteral("/a.xls"));
    EXPECT_EQ(tess::withTrailingSlash(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(tess::withTrailingSlash(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(FileExists, FileFolderMissingAndEmpty) {
    TempDir dir;
    const QString file = dir.write(QStringLiteral("a.xls"), "x");
    const QString folder = dir.mkdir(QStringLiteral("sub"));
    EXPECT_TRUE(tess::FileExists(file));
    EXPECT_TRUE(tess::FileExists(folder));
    EXPECT_TRUE(tess::FileExists(QStringLiteral("/")));
    EXPECT_FALSE(tess::FileExists(folder + u'/'));  // folders are named without one
    EXPECT_FALSE(tess::FileExists(dir.file(QStringLiteral("missing.xls"))));
    EXPECT_FALSE(tess::FileExists(QString()));
    EXPECT_FALSE(tess::FileExists(QString::fromUtf16(u"bad\0name", 8)));
}

TEST(SplashPolicy, ShowAgainDecidesWhetherTheSplashIsDue) {
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("1"));
    EXPECT_FALSE(tess::splashDue());
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    EXPECT_TRUE(tess::splashDue());
    // Only "0" and "1" are ever written; anything else reads as 0.
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("yes"));
    EXPECT_TRUE(tess::splashDue());
    QSettings(tess::settingsFile(), QSettings::IniFormat).remove(QStringLiteral("Tessaline"));
    EXPECT_FALSE(tess::HasSetting(tess::settings_keys::kShowAgain));
    EXPECT_TRUE(tess::splashDue());

    tess::recordShowAgain(true);
    tess::recordShowAgain(false);
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kShowAgain), QStringLiteral("0"));
}

TEST(SplashPolicy, FirstOrdinaryFileOfTheSplashFolder) {
    ProgramFolder program;
    EXPECT_EQ(tess::firstSplashPicture(), QString());  // no folder
    program.mkdir(QStringLiteral("Splash/a-folder"));
    EXPECT_EQ(tess::firstSplashPicture(), QString());  // folders do not count
    program.write(QStringLiteral("Splash/b.png"));
    program.write(QStringLiteral("Splash/c.png"));
    EXPECT_EQ(tess::firstSplashPicture(), program.file(QStringLiteral("Splash/b.png")));
    // The order of the folder walks: "a" before "B" although 'B' < 'a' in code points.
    program.write(QStringLiteral("Splash/B.png"));
    EXPECT_EQ(tess::firstSplashPicture(), program.file(QStringLiteral("Splash/B.png")));
    program.write(QStringLiteral("Splash/a.png"));
    EXPECT_EQ(tess::firstSplashPicture(), program.file(QStringLiteral("Splash/a.png")));
}

TEST(SplashPolicy, LayoutForA400By300Picture) {
    const tess::SplashLayout s = tess::splashLayout(400 * 15, 300 * 15);
    EXPECT_EQ(s.windowWidth, 6000);
    EXPECT_EQ(s.windowHeight, 4800);
    EXPECT_EQ(s.imageHeight, 4800);
    EXPECT_EQ(s.checkTop, 4405);
    EXPECT_EQ(s.checkLeft, 120);
    EXPECT_EQ(s.right.x1, 5990);
    EXPECT_EQ(s.bottom.y1, 4790);
}

namespace {
// A cursor file: directory, one entry, then a 32-bit bitmap image of size px.
QByteArray cursorBytes(int size, int hotX, int hotY) {
    QByteArray dib(40 + size * size * 4 + size * 4, '\0');
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(size, dib.data() + 4);
    qToLittleEndian<qint32>(size * 2, dib.data() + 8);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(32, dib.data() + 14);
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
