// SPDX-License-Identifier: Apache-2.0
// The start-up steps that ask nothing of the windows: the spreadsheet check,
// the web-site draw, the help notice and where settings go.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <set>
#include <vector>

#include "app/startup/HelpNotice.h"
#include "app/startup/IsInstalled.h"
#include "app/startup/Website.h"
#include "automation/Registry.h"
#include "kernel/ErrorReport.h"
#include "kernel/Failure.h"
#include "kernel/Settings.h"
#include "tests/support/FakeExcel.h"
#include "tests/support/ScriptedDialogs.h"

using tess::test::ScriptedDialogs;

TEST(CheckExcelInstalled, TellsTheUserWhenNothingAnswersToTheName) {
    automation::unregisterAll();
    ScriptedDialogs dialogs;
    EXPECT_FALSE(tess::CheckExcelInstalled());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto& box = dialogs.messages[0];
    EXPECT_EQ(box.text, QStringLiteral("Excel is not installed on this computer. You need to have "
                                       "it installed to use this software."));
    EXPECT_EQ(box.title, QStringLiteral("Tessaline"));
    EXPECT_EQ(box.icon, tess::Icon::None);
    EXPECT_EQ(box.buttons, tess::Buttons::Ok);
}

TEST(CheckExcelInstalled, SilentWhenAnApplicationStartsAndKeepsNoReference) {
    auto app = std::make_shared<tess::test::IdleApplication>();
    automation::registerServer(automation::kExcelProgId, {[app] { return app; }, nullptr});
    ScriptedDialogs dialogs;
    EXPECT_TRUE(tess::CheckExcelInstalled());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(app.use_count(), 2);  // ours and the registration's; the check let go

    // A server that fails to start counts as not installed.
    automation::registerServer(automation::kExcelProgId,
                               {[]() -> std::shared_ptr<automation::Application> {
                                    throw automation::Error("cannot start");
                                },
                                nullptr});
    EXPECT_FALSE(tess::CheckExcelInstalled());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    automation::unregisterAll();
}

TEST(MaybeOpenWebsite, OpensOnlyWhenTheDrawIsSeven) {
    ScriptedDialogs dialogs;
    for (int n = 1; n <= 100; ++n) {
        tess::MaybeOpenWebsite([n] { return n; });
    }
    EXPECT_EQ(dialogs.shellOpened, QStringList{tess::kWebSite});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(MaybeOpenWebsite, DrawStaysWithinOneToHundred) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int n = tess::drawOneToHundred();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 100);
        seen.insert(n);
    }
    // Seeded from whole seconds, so draws within one second agree.
    EXPECT_LE(seen.size(), 2u);
}

TEST(MaybeOpenWebsite, OverEverySecondOfADayEachNumberComesAboutOnceInAHundred) {
    std::vector<int> count(101, 0);
    constexpr int kSeconds = 24 * 60 * 60;
    for (int second = 0; second < kSeconds; ++second) {
        const int n = tess::drawWithSeed(static_cast<unsigned>(second));
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 100);
        ++count[static_cast<std::size_t>(n)];
    }
    // 864 expected each; five standard deviations (about 29) either side.
    for (int n = 1; n <= 100; ++n) {
        EXPECT_GT(count[static_cast<std::size_t>(n)], 864 - 5 * 29) << n;
        EXPECT_LT(count[static_cast<std::size_t>(n)], 864 + 5 * 29) << n;
    }
}

TEST(HelpNotice, ShowsTheNoticeAndReportsItsOwnFailureAtLine100) {
    {
        ScriptedDialogs dialogs;
        tess::PushButton17_Click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("This software tends to be effective with old Excel files (Excel "
                                 "2003 and older). Please try this software before purchasing."));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Tessaline"));
        EXPECT_EQ(dialogs.messages[0].icon, tess::Icon::None);
    }
    // The box itself failing is reported under the handler's only step.
    struct FirstBoxFails : ScriptedDialogs {
        tess::Answer message(const tess::MessageRequest& r) override {
            if (messages.empty() && r.title != QStringLiteral("Application Error")) {
                messages.push_back(r);
                throw tess::Failure(errors::Kind::NotAllowed, QStringLiteral("Display is gone"));
            }
            return ScriptedDialogs::message(r);
        }
    } dialogs;
    tess::PushButton17_Click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text,
              tess::errorReportText(QStringLiteral("Display is gone"),
                                    QStringLiteral("in Corvexa11/7/2013.Form1.PushButton17_Click "),
                                    100));
}

TEST(Settings, TheUsersStoreIsTheApplicationsFileWithTheProgramsSection) {
    QTemporaryDir home;
    const QString testFile = tess::settingsFile();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
    tess::setSettingsFile(QString());
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("1"));
    tess::setSettingsFile(testFile);

    QFile written(home.filePath(QStringLiteral("Quorvane/Quorvane.ini")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the store is Quorvane/Quorvane.ini";
    EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(),
              QStringLiteral("[Tessaline]\nShowAgain=1"));
}

TEST(Settings, WrittenToThePrivateFileUnderApplicationAndSection) {
    const QString file = tess::settingsFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains(QStringLiteral("Quorvane/Quorvane"))) << "the user's own store";
    tess::SaveSetting(tess::settings_keys::kOutputFolder, QStringLiteral("/data/out/"));
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kOutputFolder), QStringLiteral("/data/out/"));

    QSettings direct(file, QSettings::IniFormat);
    EXPECT_EQ(direct.value(QStringLiteral("Tessaline/Output Folder")).toString(),
              QStringLiteral("/data/out/"));
    // Nothing cached: a change made behind the program's back is read at once.
    direct.setValue(QStringLiteral("Tessaline/Extension"), QStringLiteral("txt"));
    direct.sync();
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kExtension), QStringLiteral("txt"));
    EXPECT_EQ(tess::GetSetting(QStringLiteral("Missing"), QStringLiteral("0")),
              QStringLiteral("0"));
}
