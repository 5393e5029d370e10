// SPDX-License-Identifier: Apache-2.0
// Spreadsheet applications for tests. FakeExcel is scripted: worksheets are
// grids of content cells plus a formatted block, and every call that matters
// is logged. IdleApplication only starts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "automation/Automation.h"

namespace tess::test {

using automation::Index;

struct FakeSheet {
    std::string name = "Sheet1";
    std::set<std::pair<Index, Index>> content;  // (row, column)
    // Formatting without content over rows/columns first..last; 0: none.
    Index formatRow1 = 0, formatRow2 = 0, formatCol1 = 0, formatCol2 = 0;
    bool protectedSheet = false;

    void fill(Index row1, Index col1, Index row2, Index col2);
    void format(Index row1, Index col1, Index row2, Index col2);
    // The used range's corners; all 0 for an empty sheet.
    Index usedRow1() const;
    Index usedRow2() const;
    Index usedCol1() const;
    Index usedCol2() const;
    void deleteRow(Index row);
    void deleteColumn(Index column);
};

struct FakeBook {
    std::vector<std::shared_ptr<FakeSheet>> sheets;
    bool failFirstSheet = false;
};

// The server behind "Excel.Application" while a test runs.
class FakeExcel {
  public:
    FakeExcel();  // registers itself
    FakeExcel(const FakeExcel&) = delete;
    FakeExcel& operator=(const FakeExcel&) = delete;
    ~FakeExcel();  // unregisters everything

    // Workbooks that open; any other path fails to open.
    std::map<std::string, FakeBook> books;
    bool running = false;  // an instance the user started
    std::string runningValue = "Microsoft Excel";
    // Called at every Open, before it succeeds or fails.
    std::function<void(const std::string& path)> onOpen;
    // Called at every SaveAs with named arguments, before it saves, outside
    // the lock: it may block or throw.
    std::function<void(const automation::SaveArgs& args)> onSave;
    // Called at every Quit, before the instance ends: it may throw.
    std::function<void()> onQuit;
    // Every SaveAs with named arguments, and the thread it ran on.
    std::vector<automation::SaveArgs> saveArgs;
    std::vector<std::thread::id> saveThreads;

    std::vector<std::string> log;  // "create", "open:P", "open-editable:P", "saveAs:P", ...
    // How far ahead each Wait was asked to return; the fake returns at once.
    std::vector<automation::Clock::duration> waits;
    int instancesCreated = 0;
    int instancesQuit = 0;
    // Every book opened, in order, as the instance changed it.
    std::vector<std::shared_ptr<FakeBook>> opened;
    // The books as saved, by the path they were saved to.
    std::map<std::string, FakeBook> saved;

    std::shared_ptr<automation::Application> createInstance();
    void record(const std::string& entry);

    // Instances may work on several threads at once.
    std::mutex mutex;
};

// An application that starts and does nothing else: enough for code that only
// checks whether "Excel.Application" can be created, and lets a test see
// whether that code kept a reference to it.
class IdleApplication : public automation::Application {
  public:
    std::string value() const override { return "Microsoft Excel"; }
    std::shared_ptr<automation::Workbooks> workbooks() override {
        throw automation::Error("no workbooks in this stand-in");
    }
    void wait(automation::Clock::time_point) override {}
    void quit() override {}
};

}  // namespace tess::test
