#include <gtest/gtest.h>

#include "reduce/ExcelInstances.h"
#include "tests/reduce/FakeExcel.h"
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

TEST(OpenWorkbook, OpensTemplatesForEditingAndEverythingElsePlainly) {
    FakeExcel excel;
    for (const char* path : {"/a/t.xlt", "/a/T.XLT", "/a/t.xltx", "/a/b.xls"}) {
        excel.books[path] = {};
        OpenWorkbook(QString::fromUtf8(path));
    }
    EXPECT_EQ(excel.log, (std::vector<std::string>{"create", "open-editable:/a/t.xlt", "create",
                                                   "open:/a/T.XLT", "create", "open:/a/t.xltx",
                                                   "create", "open:/a/b.xls"}));
    EXPECT_EQ(excel.instancesQuit, 0);
}

TEST(OpenWorkbook, EndsTheInstanceWhenTheOpenFails) {
    FakeExcel excel;
    try {
        OpenWorkbook(QStringLiteral("/a/missing.xlsx"));
        FAIL() << "the open should fail";
    } catch (const automation::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot open /a/missing.xlsx: not a workbook");
    }
    EXPECT_EQ(excel.instancesCreated, 1);
    EXPECT_EQ(excel.instancesQuit, 1);
}

}  // namespace
}  // namespace tess
