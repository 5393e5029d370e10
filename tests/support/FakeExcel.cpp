// SPDX-License-Identifier: Apache-2.0
#include "tests/support/FakeExcel.h"

#include <algorithm>
#include <fstream>

#include "automation/Registry.h"

namespace tess::test {
namespace {

using automation::Error;
using automation::Range;

// Adjusts the 1-based inclusive range a..b after line `removed` is deleted, where a of 0 means no
// range. Removing a line below b changes nothing. For 3..5, removing 2 gives 2..4 and removing 4
// gives 3..4. For 3..3, removing 3 leaves b below a, so the range is cleared to 0..0.
void FakeShift(Index& a, Index& b, Index removed) {
    if (a == 0 || removed > b) {
        return;
    }
    if (removed < a) {
        --a;
        --b;
    } else {
        --b;
    }
    if (b < a) {
        a = b = 0;
    }
}

enum class Kind { All, Cell, Row, Column, Used };

// A range is a view over a FakeSheet shared with every other range and worksheet of that sheet, so
// a delete through one shows in all. Used ranges read their corners at each call, not at creation.
class FakeRange : public Range {
  public:
    FakeRange(std::shared_ptr<FakeSheet> sheet, Kind kind, Index row = 0, Index column = 0)
        : sheet_(std::move(sheet)), kind_(kind), row_(row), column_(column) {}

    Index row() const override {
        // An entire column reports row 1. A range of kind All keeps the 0 it was built with.
        return kind_ == Kind::Used ? sheet_->usedRow1() : kind_ == Kind::Column ? 1 : row_;
    }
    Index column() const override {
        return kind_ == Kind::Used ? sheet_->usedCol1() : kind_ == Kind::Row ? 1 : column_;
    }
    Index rowCount() const override {
        // Only Used can report more than 1. An empty sheet's corners are all 0, so its used range
        // still counts 0 - 0 + 1 = 1 row.
        return kind_ == Kind::Used ? sheet_->usedRow2() - sheet_->usedRow1() + 1 : 1;
    }
    Index columnCount() const override {
        return kind_ == Kind::Used ? sheet_->usedCol2() - sheet_->usedCol1() + 1 : 1;
    }
    std::shared_ptr<Range> item(Index i) override {
        if (kind_ != Kind::All || i != 1) {
            throw Error("fake: only Cells.Item(1) is supported");
        }
        return std::make_shared<FakeRange>(sheet_, Kind::Cell, 1, 1);
    }
    std::shared_ptr<Range> find(const automation::FindArgs& a) override {
        // Only the search that finds the last content cell is modelled.
        if (kind_ != Kind::All || a.what != "*" || a.lookIn != automation::xlFormulas ||
            a.lookAt != automation::xlWhole || a.searchDirection != automation::xlPrevious ||
            !a.after || a.after->row() != 1 || a.after->column() != 1) {
            throw Error("fake: unexpected Find arguments");
        }
        if (sheet_->content.empty()) {
            return nullptr;
        }
        Index r = 0, c = 0;
        // The largest row and the largest column are taken over all cells separately. With cells
        // (2,5) and (4,1), a search by rows gives (4,1) and one by columns gives (1,5). Any other
        // order gives (1,1).
        for (const auto& [row, column] : sheet_->content) {
            r = std::max(r, row);
            c = std::max(c, column);
        }
        return std::make_shared<FakeRange>(sheet_, Kind::Cell,
                                           a.searchOrder == automation::xlByRows ? r : 1,
                                           a.searchOrder == automation::xlByColumns ? c : 1);
    }
    std::shared_ptr<Range> entireRow() override {
        return std::make_shared<FakeRange>(sheet_, Kind::Row, row_, 0);
    }
    std::shared_ptr<Range> entireColumn() override {
        return std::make_shared<FakeRange>(sheet_, Kind::Column, 0, column_);
    }
    void remove() override {
        // Protection is checked before the kind, so a protected sheet refuses even a range that
        // could never be deleted.
        if (sheet_->protectedSheet) {
            throw automation::DeletionRefused(automation::DeletionRefused::Cause::Protected,
                                              "Cannot delete", "The cell or chart is protected");
        }
        if (kind_ == Kind::Row) {
            sheet_->deleteRow(row_);
        } else if (kind_ == Kind::Column) {
            sheet_->deleteColumn(column_);
        } else {
            throw Error("fake: only entire rows and columns are deleted");
        }
    }

  private:
    std::shared_ptr<FakeSheet> sheet_;
    Kind kind_;
    Index row_, column_;
};

class FakeWorksheet : public automation::Worksheet {
  public:
    // Each call hands out a new range over the same shared sheet.
    explicit FakeWorksheet(std::shared_ptr<FakeSheet> s) : sheet_(std::move(s)) {}
    std::string name() const override { return sheet_->name; }
    std::shared_ptr<Range> cells() override {
        return std::make_shared<FakeRange>(sheet_, Kind::All);
    }
    std::shared_ptr<Range> cells(Index row, Index column) override {
        return std::make_shared<FakeRange>(sheet_, Kind::Cell, row, column);
    }
    std::shared_ptr<Range> usedRange() override {
        return std::make_shared<FakeRange>(sheet_, Kind::Used);
    }

  private:
    std::shared_ptr<FakeSheet> sheet_;
};

class FakeSheets : public automation::Sheets {
  public:
    explicit FakeSheets(std::shared_ptr<FakeBook> book) : book_(std::move(book)) {}
    Index count() const override { return static_cast<Index>(book_->sheets.size()); }
    std::shared_ptr<automation::Worksheet> item(Index i) override {
        // failFirstSheet makes item(1) fail with the out-of-range message even when the sheet
        // exists.
        if (i < 1 || i > count() || (i == 1 && book_->failFirstSheet)) {
            throw Error("Subscript out of range");
        }
        // The worksheet shares the book's sheet pointer, so changes made through it change this
        // book.
        return std::make_shared<FakeWorksheet>(book_->sheets[static_cast<std::size_t>(i - 1)]);
    }

  private:
    std::shared_ptr<FakeBook> book_;
};

// The Instance is shared by one application and the Workbooks and Workbook objects reached from
// it. After quit, every call that checks it throws; value and wait do not check.
struct Instance {
    FakeExcel& server;
    bool quit = false;
    void check() const {
        if (quit) {
            throw Error("The remote server machine does not exist or is unavailable");
        }
    }
};

class FakeWorkbook : public automation::Workbook {
  public:
    FakeWorkbook(std::shared_ptr<Instance> instance, std::string path,
                 std::shared_ptr<FakeBook> book)
        : instance_(std::move(instance)), path_(std::move(path)), book_(std::move(book)) {}
    std::string fullName() const override { return path_; }
    std::shared_ptr<automation::Sheets> worksheets() override {
        instance_->check();
        return std::make_shared<FakeSheets>(book_);
    }
    void saveAs(const std::string& path) override {
        instance_->check();
        // The lock is held through the write and the snapshot, so saves on several threads do not
        // interleave in the log or in `saved`.
        std::lock_guard lock(instance_->server.mutex);
        instance_->server.log.push_back("saveAs:" + path);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw Error("Cannot save " + path);
        }
        std::size_t cells = 0;
        for (const auto& sheet : book_->sheets) {
            cells += sheet->content.size();
        }
        // The file size shows how many content cells were saved: 3 cells give 130 bytes.
        out << std::string(100 + cells * 10, 'x');
        // Copying a FakeBook copies its sheet pointers, so the saved entry shares its sheets with
        // the open book and shows later changes to them.
        instance_->server.saved[path] = *book_;
    }
    void saveAs(const automation::SaveArgs& args) override {
        {
            // The lock is released before onSave runs. If onSave throws, the arguments stay
            // recorded but nothing is saved. The delegated save below also logs "saveAs:".
            std::lock_guard lock(instance_->server.mutex);
            instance_->server.saveArgs.push_back(args);
            instance_->server.saveThreads.push_back(std::this_thread::get_id());
        }
        if (instance_->server.onSave) {
            instance_->server.onSave(args);
        }
        saveAs(args.fileName);
    }

  private:
    std::shared_ptr<Instance> instance_;
    std::string path_;
    std::shared_ptr<FakeBook> book_;
};

class FakeWorkbooks : public automation::Workbooks {
  public:
    explicit FakeWorkbooks(std::shared_ptr<Instance> instance) : instance_(std::move(instance)) {}
    std::shared_ptr<automation::Workbook> open(const std::string& path) override {
        return openLogged(path, "open:");
    }
    std::shared_ptr<automation::Workbook> open(const automation::OpenArgs& args) override {
        return openLogged(args.fileName, args.editable ? "open-editable:" : "open-named:");
    }
    Index count() const override {
        instance_->check();
        return static_cast<Index>(open_.size());
    }
    std::shared_ptr<automation::Workbook> item(Index i) override {
        instance_->check();
        if (i < 1 || i > count()) {
            throw Error("Subscript out of range");
        }
        return open_[static_cast<std::size_t>(i - 1)];
    }

  private:
    // The open is logged and onOpen is called before the path is looked up, so failing opens still
    // appear. record takes the mutex itself, so it runs before the lock below; std::mutex would
    // deadlock if it were taken twice.
    std::shared_ptr<automation::Workbook> openLogged(const std::string& path, const char* how) {
        instance_->check();
        FakeExcel& server = instance_->server;
        server.record(how + path);
        if (server.onOpen) {
            server.onOpen(path);
        }
        std::lock_guard lock(server.mutex);
        auto it = server.books.find(path);
        if (it == server.books.end()) {
            throw Error("Cannot open " + path + ": not a workbook");
        }
        // A private copy, as the application works on its own copy of the file.
        auto book = std::make_shared<FakeBook>(it->second);
        // Copying a FakeBook shares its sheets, so each one is replaced by its own copy. Deletes
        // in the opened workbook then leave server.books untouched.
        for (auto& sheet : book->sheets) {
            sheet = std::make_shared<FakeSheet>(*sheet);
        }
        // `opened` holds the very book this workbook edits, so tests see its changes.
        server.opened.push_back(book);
        open_.push_back(std::make_shared<FakeWorkbook>(instance_, path, book));
        return open_.back();
    }

    std::shared_ptr<Instance> instance_;
    std::vector<std::shared_ptr<automation::Workbook>> open_;
};

class FakeApplication : public automation::Application {
  public:
    // Each application gets its own Instance, so quitting one leaves the others usable.
    explicit FakeApplication(FakeExcel& server)
        : instance_(std::make_shared<Instance>(Instance{server})),
          workbooks_(std::make_shared<FakeWorkbooks>(instance_)) {}
    std::string value() const override { return instance_->server.runningValue; }
    std::shared_ptr<automation::Workbooks> workbooks() override {
        instance_->check();
        return workbooks_;
    }
    // Like the real application, waiting still works while it shuts down.
    void wait(automation::Clock::time_point until) override {
        instance_->server.record("wait");
        std::lock_guard lock(instance_->server.mutex);
        // Only how far ahead the wait was asked to end is recorded; nothing sleeps.
        instance_->server.waits.push_back(until - automation::Clock::now());
    }
    void quit() override {
        // check runs first, so a second quit throws. onQuit runs before the flag is set, so a hook
        // that throws leaves the instance alive and uncounted.
        instance_->check();
        if (instance_->server.onQuit) {
            instance_->server.onQuit();
        }
        instance_->quit = true;
        std::lock_guard lock(instance_->server.mutex);
        ++instance_->server.instancesQuit;
        instance_->server.log.push_back("quit");
    }

  private:
    std::shared_ptr<Instance> instance_;
    std::shared_ptr<FakeWorkbooks> workbooks_;
};

}  // namespace

void FakeSheet::fill(Index row1, Index col1, Index row2, Index col2) {
    // The rectangle is inclusive. Cells already present are kept once, as the set holds no
    // duplicates.
    for (Index r = row1; r <= row2; ++r) {
        for (Index c = col1; c <= col2; ++c) {
            content.insert({r, c});
        }
    }
}

void FakeSheet::format(Index row1, Index col1, Index row2, Index col2) {
    // Calling format again replaces the formatted block rather than adding to it.
    formatRow1 = row1;
    formatCol1 = col1;
    formatRow2 = row2;
    formatCol2 = col2;
}

namespace {
// Starts from the formatted bound and treats 0 as unset, so the first content cell replaces it.
// With no formatting and content rows {3, 7}, the lowest is 3; with formatRow1 at 2, it is 2.
template <class Get>
Index extreme(const FakeSheet& s, Index formatted, Get get, bool lowest) {
    Index best = formatted;
    for (const auto& cell : s.content) {
        const Index v = get(cell);
        if (best == 0 || (lowest ? v < best : v > best)) {
            best = v;
        }
    }
    return best;
}
}  // namespace

Index FakeSheet::usedRow1() const {
    return extreme(
        *this, formatRow1, [](auto& c) { return c.first; }, true);
}
Index FakeSheet::usedRow2() const {
    return extreme(
        *this, formatRow2, [](auto& c) { return c.first; }, false);
}
Index FakeSheet::usedCol1() const {
    return extreme(
        *this, formatCol1, [](auto& c) { return c.second; }, true);
}
Index FakeSheet::usedCol2() const {
    return extreme(
        *this, formatCol2, [](auto& c) { return c.second; }, false);
}

void FakeSheet::deleteRow(Index row) {
    // The set's keys cannot be changed in place, so a new set is built. It drops the row, moves
    // later rows up by one, and then shifts the formatted rows to match.
    std::set<std::pair<Index, Index>> moved;
    for (const auto& [r, c] : content) {
        if (r != row) {
            moved.insert({r > row ? r - 1 : r, c});
        }
    }
    content.swap(moved);
    FakeShift(formatRow1, formatRow2, row);
}

void FakeSheet::deleteColumn(Index column) {
    std::set<std::pair<Index, Index>> moved;
    for (const auto& [r, c] : content) {
        if (c != column) {
            moved.insert({r, c > column ? c - 1 : c});
        }
    }
    content.swap(moved);
    FakeShift(formatCol1, formatCol2, column);
}

FakeExcel::FakeExcel() {
    // Two callbacks are registered under the Excel id. The first creates a new instance, counted
    // and logged. The second attaches only while `running` is set and returns null otherwise. Both
    // hold `this`, so this object must outlive their use.
    automation::registerServer(automation::kExcelProgId,
                               {[this] { return createInstance(); },
                                [this]() -> std::shared_ptr<automation::Application> {
                                    if (!running) {
                                        return nullptr;
                                    }
                                    return std::make_shared<FakeApplication>(*this);
                                }});
}

FakeExcel::~FakeExcel() {
    automation::unregisterAll();
}

// Takes the mutex, so it must not be called while the mutex is held.
void FakeExcel::record(const std::string& entry) {
    std::lock_guard lock(mutex);
    log.push_back(entry);
}

std::shared_ptr<automation::Application> FakeExcel::createInstance() {
    std::lock_guard lock(mutex);
    // The count and the log entry are made under one lock, so they agree when instances are
    // created on several threads.
    ++instancesCreated;
    log.push_back("create");
    return std::make_shared<FakeApplication>(*this);
}

}  // namespace tess::test
