// SPDX-License-Identifier: Apache-2.0
// Opening on a fresh instance, and the open-trim-save sequence around it.
#include <gtest/gtest.h>

#include "tests/support/FakeExcel.h"
#include "tests/support/TempDir.h"
#include "trim/OpenTrimSave.h"
#include "trim/OpenWorkbook.h"

namespace tess {
namespace {

using test::FakeBook;
using test::FakeExcel;
using test::FakeSheet;

// opensForEditing matches a lowercase "xlt" ending only, so of these four paths just "/a/t.xlt"
// opens editable: "T.XLT" differs in case and "t.xltx" ends in "ltx". Each call starts its own
// instance, logged as "create".
TEST(OpenWorkbook, OpensTemplatesForEditingAndEverythingElsePlainly) {
    FakeExcel excel;
    for (const char* path : {"/a/t.xlt", "/a/T.XLT", "/a/t.xltx", "/a/b.xls"}) {
        excel.books[path] = {};
        // The returned instance is dropped without a quit, so successful opens leave instancesQuit
        // at 0.
        OpenWorkbook(path);
    }
    EXPECT_EQ(excel.log, (std::vector<std::string>{"create", "open-editable:/a/t.xlt", "create",
                                                   "open:/a/T.XLT", "create", "open:/a/t.xltx",
                                                   "create", "open:/a/b.xls"}));
    EXPECT_EQ(excel.instancesQuit, 0);
}

// No book is registered at this path, so the fake's open throws. OpenWorkbook quits the instance
// it created and rethrows that same error, whose message is checked below.
TEST(OpenWorkbook, EndsTheInstanceWhenTheOpenFails) {
    FakeExcel excel;
    try {
        OpenWorkbook("/a/missing.xlsx");
        FAIL() << "the open should fail";
    } catch (const automation::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot open /a/missing.xlsx: not a workbook");
    }
    EXPECT_EQ(excel.instancesCreated, 1);
    EXPECT_EQ(excel.instancesQuit, 1);
}

// Content ends at row 3, column 2 and formatting at row 9, column 4. That makes 9 - 3 = 6 rows and
// 4 - 2 = 2 columns due. The ".xlt" path opens editable.
TEST(OpenTrimSave, TrimsThenAsksWhereToSaveAndEndsTheInstance) {
    FakeExcel excel;
    test::TempDir dir;
    const std::string target = dir.file("book.xlt").toStdString();
    FakeSheet sheet;
    sheet.fill(1, 1, 3, 2);
    sheet.format(1, 1, 9, 4);
    excel.books["/a/book.xlt"].sheets.push_back(std::make_shared<FakeSheet>(sheet));
    std::vector<std::string> events;
    struct Watch : TrimProgress {
        std::vector<std::string>& events;
        explicit Watch(std::vector<std::string>& e) : events(e) {}
        void workbookOpened() override { events.push_back("opened"); }
        void deletionsDue(automation::Index n) override {
            events.push_back("due " + std::to_string(n));
        }
        // A failing observer changes nothing.
        void workbookSaved() override { throw automation::Error("observer failed"); }
    } watch(events);

    openTrimSave(
        "/a/book.xlt",
        [&] {
            events.push_back("target");
            return target;
        },
        watch);

    // "target" comes after both phases, so saveTarget is asked only once trimming is done. The
    // throwing workbookSaved is swallowed: the call returns, and "quit" still follows "saveAs".
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "due 6", "due 2", "target"}));
    EXPECT_EQ(excel.log, (std::vector<std::string>{"create", "open-editable:/a/book.xlt",
                                                   "saveAs:" + target, "quit"}));
    const FakeSheet& saved = *excel.saved.at(target).sheets.at(0);
    EXPECT_EQ(saved.usedRow2(), 3);
    EXPECT_EQ(saved.usedCol2(), 2);
}

TEST(OpenTrimSave, AWorkbookThatDoesNotOpenCreatesNothing) {
    FakeExcel excel;
    TrimProgress quiet;
    bool asked = false;
    EXPECT_THROW(openTrimSave(
                     "/a/missing.xlsx",
                     [&] {
                         asked = true;
                         return std::string("/out/x.xlsx");
                     },
                     quiet),
                 automation::Error);
    // The open throws inside OpenWorkbook, before saveTarget is reached, and the instance it
    // started is quit there, so the created and quit counts match.
    EXPECT_FALSE(asked);
    EXPECT_EQ(excel.instancesQuit, excel.instancesCreated);
}

}  // namespace
}  // namespace tess
