// SPDX-License-Identifier: Apache-2.0
// The program's start in the order main() runs it: the spreadsheet
// application answers to its name before the main window's load looks for it.
#include <gtest/gtest.h>

#include "app/ProgramStart.h"
#include "automation/Registry.h"
#include "tests/app/ProgramFolder.h"
#include "tests/support/FakeExcel.h"
#include "tests/support/ScriptedDialogs.h"

TEST(ProgramStart, RegistersTheSpreadsheetApplicationBeforeTheMainWindowLooksForIt) {
    tess::test::ProgramFolder program;
    tess::test::ScriptedDialogs dialogs;
    automation::unregisterAll();
    const auto idle = std::make_shared<tess::test::IdleApplication>();
    const auto form = tess::startProgram(
        [idle] {
            automation::registerServer(automation::kExcelProgId,
                                       {[idle] { return idle; }, nullptr});
        },
        [](tess::MainWindow& w) {
            w.setSplashPause(0);
            w.setWebsiteDraw([] { return 1; });
        });
    EXPECT_TRUE(dialogs.messageTexts().isEmpty())
        << dialogs.messageTexts().join('\n').toStdString();
    automation::unregisterAll();
}
