// SPDX-License-Identifier: Apache-2.0
// Engine instances as the program reaches them: new and running instances,
// the workbook collection, waiting and quitting, and independence between
// threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "automation/Registry.h"
#include "engine/Engine.h"
#include "tests/engine/TestWorkbook.h"
#include "tests/support/TempDir.h"

using namespace enginetest;

namespace {

class Instances : public ::testing::Test {
  protected:
    // Makes createObject and getObject with kExcelProgId reach the engine before each test.
    void SetUp() override { engine::registerAsExcelApplication(); }
    void TearDown() override {
        // Cleared so that one test's hook and registered instances cannot carry over into the next
        // test.
        automation::setWaitHook(nullptr);
        automation::unregisterAll();
    }
};

// One sheet holding a value in A1 and a styled, empty H30, so the used range runs well past the
// last content.
std::string writeSmall(const tess::test::TempDir& dir, const std::string& name) {
    const std::string path = dir.file(QString::fromStdString(name)).toStdString();
    writeWorkbook(path,
                  {{"Data", sheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                     "<row r=\"30\"><c r=\"H30\" s=\"1\"/></row></sheetData>")}});
    return path;
}

}  // namespace

TEST_F(Instances, ARunningInstanceIsOneStillReferencedThatHasNotQuit) {
    // getObject only finds an existing instance, and none exists yet.
    EXPECT_THROW(automation::getObject(automation::kExcelProgId), automation::Error);
    auto app = automation::createObject(automation::kExcelProgId);
    EXPECT_EQ(app->value(), "Microsoft Excel");
    EXPECT_EQ(automation::getObject(automation::kExcelProgId), app);

    auto other = automation::createObject(automation::kExcelProgId);
    EXPECT_NE(other, app);
    app->quit();
    // The quit instance is no longer running, so the other one, still referenced, is found.
    EXPECT_EQ(automation::getObject(automation::kExcelProgId), other);
    other.reset();  // its last reference: the instance ends
    EXPECT_THROW(automation::getObject(automation::kExcelProgId), automation::Error);
}

TEST_F(Instances, OpenedWorkbooksAreAppendedAndQuitEndsEveryObject) {
    tess::test::TempDir dir;
    auto app = automation::createObject(automation::kExcelProgId);
    auto books = app->workbooks();
    books->open(writeSmall(dir, "a.xlsx"));
    // Items are numbered from 1 in opening order, so item 2 is the second file and item 3 throws.
    books->open(automation::OpenArgs{writeSmall(dir, "b.xltx"), true});
    ASSERT_EQ(books->count(), 2);
    EXPECT_EQ(books->item(2)->fullName(), dir.file("b.xltx").toStdString());
    EXPECT_THROW(books->item(3), automation::Error);
    auto sheet = books->item(1)->worksheets()->item(1);
    auto cell = sheet->cells(2, 2);

    app->quit();
    // A client pauses once more after quitting: waiting still works.
    EXPECT_NO_THROW(app->wait(automation::Clock::now()));
    // Every object reached before quitting, and a second quit, must fail with a message that
    // mentions quitting.
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { app->value(); }, [&] { books->count(); }, [&] { sheet->usedRange(); },
             [&] { cell->row(); }, [&] { app->quit(); }}) {
        try {
            call();
            ADD_FAILURE() << "a call after quit must fail";
        } catch (const automation::Error& e) {
            EXPECT_NE(std::string(e.what()).find("quit"), std::string::npos) << e.what();
        }
    }
}

TEST_F(Instances, WaitRunsTheProgramsHookUntilItsTime) {
    std::atomic<int> calls{0};
    // Each call sleeps at most 5 ms, so reaching the 40 ms deadline takes about eight calls. One
    // call would fail the count below.
    automation::setWaitHook([&](automation::Clock::time_point until) {
        ++calls;
        std::this_thread::sleep_until(
            std::min(until, automation::Clock::now() + std::chrono::milliseconds(5)));
    });
    auto app = automation::createObject(automation::kExcelProgId);
    const auto until = automation::Clock::now() + std::chrono::milliseconds(40);
    app->wait(until);
    EXPECT_GE(automation::Clock::now(), until);
    EXPECT_GT(calls.load(), 1);
}

TEST_F(Instances, InstancesOnDifferentThreadsTrimTheirOwnWorkbooks) {
    tess::test::TempDir dir;
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i) {
        const std::string input = writeSmall(dir, "in" + std::to_string(i) + ".xlsx");
        const std::string output = dir.file(QString("out%1.xlsx").arg(i)).toStdString();
        // Inputs and outputs are copied into each thread, and each thread makes its own instance.
        // Only the counter is shared.
        threads.emplace_back([input, output, &done] {
            auto app = automation::createObject(automation::kExcelProgId);
            auto book = app->workbooks()->open(input);
            trimWorksheets(*book);
            book->saveAs(output);
            app->quit();
            auto check = openWorkbook(output);
            // One used row is expected after trimming, since the styled H30 should be gone. Any
            // other outcome leaves the count short of 4.
            if (check.book->worksheets()->item(1)->usedRange()->rowCount() == 1) {
                ++done;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(done.load(), 4);
}
