// SPDX-License-Identifier: Apache-2.0
// Engine instances as the program reaches them: new and running instances,
// the workbook collection, waiting and quitting, and independence between
// threads.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "automation/Registry.h"
#include "engine/Engine.h"
#include "engine/Objects.h"
#include "engine/sheet/WorkbookDocument.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

class Instances : public ::testing::Test {
  protected:
    void SetUp() override { engine::registerAsExcelApplication(); }
    void TearDown() override {
        automation::setWaitHook(nullptr);
        automation::unregisterAll();
    }
};

std::string writeSmall(const tess::test::TempDir& dir, const std::string& name) {
    const std::string path = dir.file(QString::fromStdString(name)).toStdString();
    writeWorkbook(path,
                  {{"Data", sheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                     "<row r=\"30\"><c r=\"H30\" s=\"1\"/></row></sheetData>")}});
    return path;
}

}  // namespace

TEST_F(Instances, ARunningInstanceIsOneStillReferencedThatHasNotQuit) {
    EXPECT_THROW(automation::getObject(automation::kExcelProgId), automation::Error);
    auto app = automation::createObject(automation::kExcelProgId);
    EXPECT_EQ(app->value(), "Microsoft Excel");
    EXPECT_EQ(automation::getObject(automation::kExcelProgId), app);

    auto other = automation::createObject(automation::kExcelProgId);
    EXPECT_NE(other, app);
    app->quit();
    EXPECT_EQ(automation::getObject(automation::kExcelProgId), other);
    other.reset();  // its last reference: the instance ends
    EXPECT_THROW(automation::getObject(automation::kExcelProgId), automation::Error);
}

TEST_F(Instances, OpenedWorkbooksAreAppendedAndQuitEndsEveryObject) {
    tess::test::TempDir dir;
    auto app = automation::createObject(automation::kExcelProgId);
    auto books = app->workbooks();
    books->open(writeSmall(dir, "a.xlsx"));
    books->open(automation::OpenArgs{writeSmall(dir, "b.xltx"), true});
    ASSERT_EQ(books->count(), 2);
    EXPECT_EQ(books->item(2)->fullName(), dir.file("b.xltx").toStdString());
    EXPECT_THROW(books->item(3), automation::Error);
    auto sheet = books->item(1)->worksheets()->item(1);
    auto cell = sheet->cells(2, 2);

    app->quit();
    // A client pauses once more after quitting: waiting still works.
    EXPECT_NO_THROW(app->wait(automation::Clock::now()));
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

// A workbook whose save blocks until the test lets it go: a save still under
// way on another thread, as a window's run has while it keeps drawing.
class HeldSave : public engine::WorkbookDocument {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool released = false;
    };
    explicit HeldSave(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    engine::Format format() const override { return engine::Format::Workbook; }
    void write(engine::OutputFile& out, engine::NewParts) const override {
        std::unique_lock lock(gate_->mutex);
        gate_->started = true;
        gate_->changed.notify_all();
        gate_->changed.wait(lock, [&] { return gate_->released; });
        out.write("saved");
    }

  private:
    std::shared_ptr<Gate> gate_;
};

// Wait is there so that an instance can finish writing and shut down: it
// lasts as long as a save is under way, never past its time, and not at all
// when the instance has nothing left to do.
TEST_F(Instances, WaitLastsWhileASaveIsUnderWayAndNeverPastItsTime) {
    tess::test::TempDir dir;
    const std::string input = writeSmall(dir, "in.xlsx");
    auto gate = std::make_shared<HeldSave::Gate>();
    auto app = engine::createApplication(
        [gate](const std::string&) { return std::make_unique<HeldSave>(gate); });
    auto book = app->workbooks()->open(input);
    std::atomic<int> hookCalls{0};
    const auto release = [&] {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    };
    automation::setWaitHook([&](automation::Clock::time_point until) {
        if (++hookCalls == 3) {
            release();
        }
        std::this_thread::sleep_until(until);
    });

    // Nothing pending: a wait of a minute is over at once, without the hook.
    auto start = automation::Clock::now();
    app->wait(start + std::chrono::minutes(1));
    EXPECT_LT(automation::Clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(hookCalls.load(), 0);

    // A save under way on another thread: the wait sees it out, then ends.
    std::thread saving([&] { book->saveAs(dir.file("out.xlsx").toStdString()); });
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->started; });
    }
    start = automation::Clock::now();
    app->wait(start + std::chrono::minutes(1));
    const int callsWhileSaving = hookCalls.load();
    release();  // in case the wait ended before the save did
    saving.join();
    EXPECT_GE(callsWhileSaving, 3);
    EXPECT_LT(automation::Clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(QFile::exists(dir.file("out.xlsx")));

    // A save that outlasts the wait: the wait ends at its time all the same.
    gate->started = false;
    gate->released = false;
    hookCalls = -1000;  // the hook lets nothing go this time
    std::thread stuck([&] { book->saveAs(dir.file("late.xlsx").toStdString()); });
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->started; });
    }
    const auto until = automation::Clock::now() + std::chrono::milliseconds(40);
    app->wait(until);
    EXPECT_GE(automation::Clock::now(), until);
    EXPECT_GT(hookCalls.load(), -1000);  // the program's windows stayed live meanwhile
    release();
    stuck.join();
}

TEST_F(Instances, InstancesOnDifferentThreadsTrimTheirOwnWorkbooks) {
    tess::test::TempDir dir;
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i) {
        const std::string input = writeSmall(dir, "in" + std::to_string(i) + ".xlsx");
        const std::string output = dir.file(QString("out%1.xlsx").arg(i)).toStdString();
        threads.emplace_back([input, output, &done] {
            auto app = automation::createObject(automation::kExcelProgId);
            auto book = app->workbooks()->open(input);
            trimWorksheets(*book);
            book->saveAs(output);
            app->quit();
            auto check = openWorkbook(output);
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
