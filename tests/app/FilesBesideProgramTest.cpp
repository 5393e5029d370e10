// Reading the optional files beside the program: existence, the splash
// picture and its setting.
#include <gtest/gtest.h>

#include <QSettings>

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
