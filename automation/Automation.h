// SPDX-License-Identifier: Apache-2.0
// The object model through which the program drives a spreadsheet application.
//
// Modelled on the application's automation objects: every object is reference
// counted (std::shared_ptr) and every operation may throw automation::Error with
// a description a user can act on. Pure C++: the workbook engine implements it
// without Qt, and the program's windows and command-line front end both call it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "automation/Error.h"

namespace automation {

// A deletion the worksheet itself refuses for as long as it stays as it is:
// it is protected against deleting rows (columns), or a table (list) on it
// needs the row or column. what() is "<the deletion>: <reason>".
class DeletionRefused : public Error {
  public:
    enum class Cause { Protected, Table };
    DeletionRefused(Cause cause, const std::string& deletion, std::string reason)
        : Error(deletion + ": " + reason), cause_(cause), reason_(std::move(reason)) {}
    Cause cause() const { return cause_; }
    // Why, without the deletion: "the worksheet is protected against deleting rows".
    const std::string& reason() const { return reason_; }

  private:
    Cause cause_;
    std::string reason_;
};

using Index = std::int64_t;  // rows, columns, counts and 1-based positions
using Clock = std::chrono::system_clock;

class Range;
class Worksheet;
class Sheets;
class Workbook;
class Workbooks;
class Application;

// Values of the Find arguments, named as the application names them.
enum LookIn : int { xlFormulas = -4123, xlValues = -4163 };
enum LookAt : int { xlWhole = 1, xlPart = 2 };
enum SearchDirection : int { xlNext = 1, xlPrevious = 2 };
enum SearchOrder : int { xlByRows = 1, xlByColumns = 2 };

struct FindArgs {
    std::string what = "*";
    std::shared_ptr<Range> after;  // null: the range's first cell
    int lookIn = xlFormulas;
    int lookAt = xlWhole;
    int searchDirection = xlPrevious;
    int searchOrder = xlByRows;
};

// A rectangular block of cells of one worksheet (a single cell, a row, a
// column, the used range or all cells).
class Range {
  public:
    virtual ~Range() = default;
    virtual Index row() const = 0;          // first row, 1-based
    virtual Index column() const = 0;       // first column, 1-based
    virtual Index rowCount() const = 0;     // Rows.Count
    virtual Index columnCount() const = 0;  // Columns.Count
    // Item(i): the i-th cell, counted along rows then columns, 1-based.
    virtual std::shared_ptr<Range> item(Index i) = 0;
    // Null when no cell matches.
    virtual std::shared_ptr<Range> find(const FindArgs& args) = 0;
    virtual std::shared_ptr<Range> entireRow() = 0;
    virtual std::shared_ptr<Range> entireColumn() = 0;
    // Delete: removes the cells; those below (rows) or right (columns) move in.
    virtual void remove() = 0;
};

class Worksheet {
  public:
    virtual ~Worksheet() = default;
    virtual std::string name() const = 0;
    virtual std::shared_ptr<Range> cells() = 0;
    virtual std::shared_ptr<Range> cells(Index row, Index column) = 0;
    virtual std::shared_ptr<Range> usedRange() = 0;
};

// The worksheets of a workbook, in workbook order.
class Sheets {
  public:
    virtual ~Sheets() = default;
    virtual Index count() const = 0;
    virtual std::shared_ptr<Worksheet> item(Index i) = 0;  // 1-based
};

// How hard a save deflates the parts of a zip package (.xlsx, .xlsm, .xlsb)
// again after writing it; each part's uncompressed bytes stay exactly as
// written. Other formats are saved as they are whatever is asked.
enum class Recompression {
    None,      // the package as the format writes it
    Standard,  // nearly all of Best's saving at a fraction of its time
    Best,      // the strongest level, whatever it costs
};

// How far a save's recompression has got, in uncompressed bytes of the
// parts it works on; read from another thread to show progress.
struct SaveProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    // Called after each part, on the thread that recompressed it, for a
    // caller that has no other thread to read the counters from (optional).
    std::function<void(std::uint64_t done, std::uint64_t total)> advanced;
};

// Named arguments of Workbook.SaveAs.
struct SaveArgs {
    std::string fileName;
    Recompression recompression = Recompression::None;
    int threads = 1;                   // parts recompressed at a time
    SaveProgress* progress = nullptr;  // optional, outlives the save
};

class Workbook {
  public:
    virtual ~Workbook() = default;
    virtual std::string fullName() const = 0;
    virtual std::shared_ptr<Sheets> worksheets() = 0;
    // Writes the workbook in its own format to path.
    virtual void saveAs(const std::string& path) = 0;
    // SaveAs with named arguments. A workbook that cannot recompress saves
    // as it is: recompression only ever makes a saved file smaller.
    virtual void saveAs(const SaveArgs& args) { saveAs(args.fileName); }
};

// Named arguments of Workbooks.Open.
struct OpenArgs {
    std::string fileName;
    bool editable = false;
};

class Workbooks {
  public:
    virtual ~Workbooks() = default;
    // Open(path): positional form.
    virtual std::shared_ptr<Workbook> open(const std::string& path) = 0;
    // Open with the named arguments "fileName" and "Editable".
    virtual std::shared_ptr<Workbook> open(const OpenArgs& args) = 0;
    virtual Index count() const = 0;
    virtual std::shared_ptr<Workbook> item(Index i) = 0;  // 1-based
};

class Application {
  public:
    virtual ~Application() = default;
    // The application object's default value ("Microsoft Excel").
    virtual std::string value() const = 0;
    virtual std::shared_ptr<Workbooks> workbooks() = 0;
    // Returns once the instance has nothing pending (at once when it has
    // nothing to finish), at `until` at the latest; meanwhile runs the wait
    // hook (see Registry.h).
    virtual void wait(Clock::time_point until) = 0;
    // Ends the instance; later calls on its objects throw.
    virtual void quit() = 0;
};

}  // namespace automation
