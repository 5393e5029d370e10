// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "reduce/ExcelInstances.h"
#include "tests/support/FakeExcel.h"
#include "tests/support/ScriptedDialogs.h"

namespace tess {
namespace {

using test::FakeExcel;
using test::ScriptedDialogs;

TEST(WarnIfExcelOpen, AsksOnlyWhenAnInstanceRunsAndGoesOnOnlyOnYes) {
    FakeExcel excel;
    ScriptedDialogs dialogs;
    EXPECT_FALSE(WarnIfExcelOpen());
    EXPECT_TRUE(dialogs.messages.empty());

    excel.running = true;
    dialogs.messageAnswers = {Answer::Yes, Answer::No};
    EXPECT_FALSE(WarnIfExcelOpen());
    EXPECT_TRUE(WarnIfExcelOpen());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Excel may be open. It is recommended that you close Excel first.\r"
              "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
              "Would you like to proceed anyway?");
    EXPECT_EQ(dialogs.messages[0].title, "Tessaline");
    EXPECT_EQ(dialogs.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(dialogs.messages[0].icon, Icon::None);

    excel.runningValue = "Microsoft Excel ";  // not the application we expect
    EXPECT_FALSE(IsExcelRunning());
}

}  // namespace
}  // namespace tess
