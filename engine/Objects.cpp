// SPDX-License-Identifier: Apache-2.0
#include "engine/Objects.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "automation/Registry.h"
#include "engine/Instance.h"
#include "engine/core/Limits.h"

namespace engine {

// Every automation method calls this first, so any object handed out before quit fails from then
// on; wait and hasQuit skip it and keep working after quit.
void Instance::check() const {
    if (quit.load()) {
        throw automation::Error(
            "The spreadsheet engine instance has quit; its workbooks, sheets and cells can no "
            "longer be used");
    }
}

namespace {

using automation::Index;
// How often a wait looks again whether the calls it waits for are done.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);
using InstancePtr = std::shared_ptr<Instance>;
using BookPtr = std::shared_ptr<WorkbookFile>;

// A rectangle of one sheet plus a kind that decides which calls it accepts: find only works on
// AllCells, and remove only works on Rows or Columns. The sheet is held by raw pointer, and book_
// keeps it valid for as long as the range lives.
class RangeObject : public automation::Range {
  public:
    enum Kind { Cells, AllCells, Rows, Columns };

    RangeObject(InstancePtr instance, BookPtr book, Worksheet* sheet, Kind kind, RangeRef area)
        : instance_(std::move(instance)),
          book_(std::move(book)),
          sheet_(sheet),
          kind_(kind),
          area_(area) {}

    Index row() const override {
        instance_->check();
        return area_.row1;
    }
    Index column() const override {
        instance_->check();
        return area_.column1;
    }
    // Bounds are inclusive, so row1 3 and row2 5 give 3 rows.
    Index rowCount() const override {
        instance_->check();
        return area_.row2 - area_.row1 + 1;
    }
    Index columnCount() const override {
        instance_->check();
        return area_.column2 - area_.column1 + 1;
    }

    // Cells are numbered from 1, row by row across the area. For area B2:D5 (3 columns), i = 5
    // gives row 2 + 4/3 = 3 and column 2 + 4%3 = 3, which is C3. Beyond i ≥ 1, only the sheet's
    // bounds are checked, in cell.
    std::shared_ptr<automation::Range> item(Index i) override {
        instance_->check();
        const Index columns = area_.column2 - area_.column1 + 1;
        if (i < 1) {
            throw automation::Error("There is no cell number " + std::to_string(i) + " in a range");
        }
        const Index row = area_.row1 + (i - 1) / columns;
        const Index column = area_.column1 + (i - 1) % columns;
        return cell(row, column);
    }

    std::shared_ptr<automation::Range> find(const automation::FindArgs& args) override {
        instance_->check();
        // Only one call shape is accepted: "*" in formulas, searching backwards over the whole
        // sheet, with after either absent or at A1. That is the search for the last cell with
        // content.
        if (args.what != "*" || args.lookIn != automation::xlFormulas ||
            args.searchDirection != automation::xlPrevious || kind_ != AllCells ||
            (args.after && (args.after->row() != 1 || args.after->column() != 1))) {
            throw automation::Error(
                "Find on worksheet \"" + sheet_->name() +
                "\" supports only the search for the last cell with content (\"*\" in formulas, "
                "backwards from the first cell, over all cells)");
        }
        const SheetExtent& index = sheet_->extent();
        // A lastContentRow of 0 means the sheet has no content, and find reports that as no cell
        // found.
        if (index.lastContentRow == 0) {
            return nullptr;
        }
        // By columns, the answer is the rightmost column with content and its row in that column;
        // otherwise it is the lowest row with content and its column in that row.
        if (args.searchOrder == automation::xlByColumns) {
            return cell(index.lastContentColumnRow, index.lastContentColumn);
        }
        return cell(index.lastContentRow, index.lastContentRowColumn);
    }

    // Ranges are immutable, so asking again may hand back the same object;
    // trimming asks for the same row millions of times.
    std::shared_ptr<automation::Range> entireRow() override {
        instance_->check();
        if (!entireRow_) {
            // The row range spans every column of the sheet. It is built once per range object and
            // then handed back again.
            entireRow_ = make(Rows, {area_.row1, 1, area_.row2, sheet_->extent().maxColumns});
        }
        return entireRow_;
    }

    std::shared_ptr<automation::Range> entireColumn() override {
        instance_->check();
        if (!entireColumn_) {
            // Like entireRow, this spans every row of the sheet and is built once per object.
            entireColumn_ =
                make(Columns, {1, area_.column1, sheet_->extent().maxRows, area_.column2});
        }
        return entireColumn_;
    }

    void remove() override {
        instance_->check();
        // The count is the number of rows in the area, so one row deletes a run of one. Column
        // deletion works the same way.
        if (kind_ == Rows) {
            sheet_->deleteRows(area_.row1, area_.row2 - area_.row1 + 1);
        } else if (kind_ == Columns) {
            sheet_->deleteColumns(area_.column1, area_.column2 - area_.column1 + 1);
        } else {
            throw automation::Error("Cannot delete cells of worksheet \"" + sheet_->name() +
                                    "\": only entire rows and columns can be deleted");
        }
    }

    // The bounds checked here are the sheet's, not this range's area. The result has kind Cells,
    // so find and remove on it throw.
    std::shared_ptr<automation::Range> cell(Index row, Index column) {
        const SheetExtent& extent = sheet_->extent();
        if (row < 1 || row > extent.maxRows || column < 1 || column > extent.maxColumns) {
            throw automation::Error("There is no cell at row " + std::to_string(row) + ", column " +
                                    std::to_string(column) + " (a worksheet ends at row " +
                                    std::to_string(extent.maxRows) + ", column " +
                                    std::to_string(extent.maxColumns) + ")");
        }
        return make(Cells, {row, column, row, column});
    }

  private:
    // New ranges share this range's instance and book, so they stay valid even if this one is
    // dropped.
    std::shared_ptr<automation::Range> make(Kind kind, RangeRef area) {
        return std::make_shared<RangeObject>(instance_, book_, sheet_, kind, area);
    }

    // Empty until first asked for; after that, the same object is returned each time.
    std::shared_ptr<automation::Range> entireRow_, entireColumn_;

    InstancePtr instance_;
    BookPtr book_;  // keeps the sheet alive
    Worksheet* sheet_;
    Kind kind_;
    RangeRef area_;
};

class WorksheetObject : public automation::Worksheet {
  public:
    WorksheetObject(InstancePtr instance, BookPtr book, engine::Worksheet* sheet)
        : instance_(std::move(instance)), book_(std::move(book)), sheet_(sheet) {}

    std::string name() const override {
        instance_->check();
        return sheet_->name();
    }

    std::shared_ptr<automation::Range> cells() override {
        instance_->check();
        // AllCells over the whole sheet is the only range find accepts.
        return range(RangeObject::AllCells, wholeSheet());
    }

    std::shared_ptr<automation::Range> cells(Index row, Index column) override {
        instance_->check();
        // Only the most recent cell is cached, so asking for the same row and column again returns
        // the same object. lastCell_ starts null, so the first call always builds a cell.
        if (!lastCell_ || lastRow_ != row || lastColumn_ != column) {
            // The cell is built through a whole-sheet range so the sheet-bounds check in cell
            // applies.
            lastCell_ = range(RangeObject::AllCells, wholeSheet())->cell(row, column);
            lastRow_ = row;
            lastColumn_ = column;
        }
        return lastCell_;
    }

    std::shared_ptr<automation::Range> usedRange() override {
        instance_->check();
        // The used range has kind Cells, so find and remove on it are refused.
        return range(RangeObject::Cells, sheet_->usedRange());
    }

  private:
    RangeRef wholeSheet() const {
        return {1, 1, sheet_->extent().maxRows, sheet_->extent().maxColumns};
    }

    std::shared_ptr<RangeObject> range(RangeObject::Kind kind, RangeRef area) {
        return std::make_shared<RangeObject>(instance_, book_, sheet_, kind, area);
    }

    InstancePtr instance_;
    BookPtr book_;
    engine::Worksheet* sheet_;
    std::shared_ptr<automation::Range> lastCell_;  // see RangeObject::entireRow
    Index lastRow_ = 0, lastColumn_ = 0;
};

class SheetsObject : public automation::Sheets {
  public:
    SheetsObject(InstancePtr instance, BookPtr book)
        : instance_(std::move(instance)), book_(std::move(book)) {}

    Index count() const override {
        instance_->check();
        return static_cast<Index>(book_->worksheets().size());
    }

    std::shared_ptr<automation::Worksheet> item(Index i) override {
        instance_->check();
        if (i < 1 || i > count()) {
            throw automation::Error("There is no worksheet number " + std::to_string(i) + " in " +
                                    book_->path() + " (it has " + std::to_string(count()) + ")");
        }
        // A new worksheet object is made on every call. It wraps the same engine worksheet, kept
        // alive by passing book_.
        return std::make_shared<WorksheetObject>(
            instance_, book_, book_->worksheets()[static_cast<std::size_t>(i - 1)].get());
    }

  private:
    InstancePtr instance_;
    BookPtr book_;
};

class WorkbookObject : public automation::Workbook {
  public:
    WorkbookObject(InstancePtr instance, BookPtr book)
        : instance_(std::move(instance)), book_(std::move(book)) {}

    std::string fullName() const override {
        instance_->check();
        return book_->path();
    }

    std::shared_ptr<automation::Sheets> worksheets() override {
        instance_->check();
        return std::make_shared<SheetsObject>(instance_, book_);
    }

    void saveAs(const std::string& path) override {
        instance_->check();
        // The save counts as pending from after the quit check until saveAs returns or throws, so
        // a wait on another thread sees it out.
        const PendingCall pending(*instance_);
        book_->saveAs(path);
    }

    void saveAs(const automation::SaveArgs& args) override {
        instance_->check();
        const PendingCall pending(*instance_);
        // With no saver, only fileName is used and the other arguments are ignored.
        if (instance_->saver) {
            instance_->saver(*book_, args);
        } else {
            book_->saveAs(args.fileName);
        }
    }

  private:
    InstancePtr instance_;
    BookPtr book_;
};

class WorkbooksObject : public automation::Workbooks {
  public:
    explicit WorkbooksObject(InstancePtr instance) : instance_(std::move(instance)) {}

    std::shared_ptr<automation::Workbook> open(const std::string& path) override {
        instance_->check();
        // If the file cannot be opened, the constructor throws before push_back, so a failed open
        // leaves the instance's list unchanged.
        auto book = std::make_shared<WorkbookFile>(path, instance_->opener);
        instance_->workbooks.push_back(book);
        return std::make_shared<WorkbookObject>(instance_, std::move(book));
    }

    // A template opens for editing either way: the engine edits the file as
    // it is and saves it as a template again.
    std::shared_ptr<automation::Workbook> open(const automation::OpenArgs& args) override {
        // Only the file name is passed on; the other open arguments have no effect.
        return open(args.fileName);
    }

    Index count() const override {
        instance_->check();
        return static_cast<Index>(instance_->workbooks.size());
    }

    std::shared_ptr<automation::Workbook> item(Index i) override {
        instance_->check();
        if (i < 1 || i > count()) {
            throw automation::Error("There is no open workbook number " + std::to_string(i) + " (" +
                                    std::to_string(count()) + " open)");
        }
        // Each call gives a new wrapper. Two calls of item(1) share one WorkbookFile, so a save
        // through either one writes the same book.
        return std::make_shared<WorkbookObject>(
            instance_, instance_->workbooks[static_cast<std::size_t>(i - 1)]);
    }

  private:
    InstancePtr instance_;
};

class ApplicationObject : public automation::Application {
  public:
    // The one place an Instance is created. Every object reached from this application shares it
    // through shared_ptr, so it outlives the application while any range is still held.
    ApplicationObject(DocumentOpener opener, WorkbookSaver saver)
        : instance_(std::make_shared<Instance>(std::move(opener), std::move(saver))) {}

    std::string value() const override {
        instance_->check();
        return "Microsoft Excel";
    }

    std::shared_ptr<automation::Workbooks> workbooks() override {
        instance_->check();
        return std::make_shared<WorkbooksObject>(instance_);
    }

    // A client waits so that the instance can finish writing and shut down.
    // Every call of this engine has finished when it returns, so the wait
    // ends as soon as no call is still under way on another thread, and at
    // `until` at the latest. It needs nothing else of the instance, so it
    // works after quit too: a client pauses once more after quitting.
    void wait(automation::Clock::time_point until) override {
        // Polls pending every kWaitSlice without sleeping past until. With until 25 ms away and a
        // save still running, it sleeps 10, 10, then 5 ms and returns.
        while (instance_->pending.load() > 0 && automation::Clock::now() < until) {
            automation::waitUntil(std::min(until, automation::Clock::now() + kWaitSlice));
        }
    }

    void quit() override {
        // check runs first, so quitting twice throws the second time.
        instance_->check();
        instance_->quit = true;
    }

    // Does not call check, so runningApplication can ask an instance that has already quit.
    bool hasQuit() const { return instance_->quit.load(); }

  private:
    InstancePtr instance_;
};

// Holds weak pointers for the process, so the registry never keeps an application alive after its
// last user drops it.
struct Running {
    std::mutex mutex;
    std::vector<std::weak_ptr<ApplicationObject>> instances;
};

Running& running() {
    // A function-local static is built on first use, and C++ makes that construction thread-safe.
    static Running r;
    return r;
}

}  // namespace

std::shared_ptr<automation::Application> createApplication(DocumentOpener opener,
                                                           WorkbookSaver saver) {
    auto app = std::make_shared<ApplicationObject>(std::move(opener), std::move(saver));
    std::lock_guard lock(running().mutex);
    auto& list = running().instances;
    // Expired entries are dropped on each creation, so the list only holds applications still
    // referenced when it was last touched.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    list.push_back(app);
    return app;
}

std::shared_ptr<automation::Application> runningApplication() {
    std::lock_guard lock(running().mutex);
    for (const auto& weak : running().instances) {
        // Returns the earliest-registered instance that is still referenced and has not quit, or
        // null when there is none.
        if (auto app = weak.lock(); app && !app->hasQuit()) {
            return app;
        }
    }
    return nullptr;
}

}  // namespace engine
