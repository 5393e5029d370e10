// SPDX-License-Identifier: Apache-2.0
// The splash: whether it is due, its picture beside the program and its layout.
#include <gtest/gtest.h>

#include <QSettings>

#include "app/startup/SplashPolicy.h"
#include "kernel/FileSystem.h"
#include "kernel/Settings.h"
#include "tests/app/ProgramFolder.h"

using tess::test::ProgramFolder;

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
