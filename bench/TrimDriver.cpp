#include "bench/TrimDriver.h"

#include <sys/resource.h>

#include <cctype>
#include <chrono>

#include "automation/Registry.h"
#include "engine/Engine.h"

namespace enginetrim {
namespace {

using automation::FindArgs;
using automation::Range;
using automation::Worksheet;
using Steady = std::chrono::steady_clock;

class Stopwatch {
  public:
    explicit Stopwatch(double& total) : total_(total), start_(Steady::now()) {}
    ~Stopwatch() { total_ += std::chrono::duration<double>(Steady::now() - start_).count(); }

  private:
    double& total_;
    Steady::time_point start_;
};

bool isTemplate(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return false;
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext.rfind("xlt", 0) == 0;
}

// A search that fails counts as finding nothing, as the program treats it.
Index findLast(Worksheet& sheet, int order, bool wantRow) {
    try {
        FindArgs args;
        args.after = sheet.cells()->item(1);
        args.searchOrder = order;
        auto cell = sheet.cells()->find(args);
        if (!cell) {
            return 0;
        }
        return wantRow ? cell->row() : cell->column();
    } catch (const automation::Error&) {
        return 0;
    }
}

// Deletes row (or column) `first` `count` times; stops at the first refusal,
// since a refused deletion changes nothing and every later one would fail too.
Index deleteRepeatedly(Worksheet& sheet, Index first, Index count, bool rows,
                       std::string& refused) {
    Index done = 0;
    try {
        for (; done < count; ++done) {
            auto cell = rows ? sheet.cells(first, 1) : sheet.cells(1, first);
            (rows ? cell->entireRow() : cell->entireColumn())->remove();
        }
    } catch (const automation::Error& e) {
        refused = e.what();
    }
    return done;
}

SheetTrim trimSheet(Worksheet& sheet, Timings& t) {
    SheetTrim s;
    s.name = sheet.name();
    {
        Stopwatch w(t.find);
        s.lastRow = findLast(sheet, automation::xlByRows, true);
        s.lastColumn = findLast(sheet, automation::xlByColumns, false);
    }
    if (s.lastRow == 0 || s.lastColumn == 0) {
        return s;
    }
    {
        Stopwatch w(t.find);
        auto used = sheet.usedRange();
        s.usedLastRow = used->row() + used->rowCount() - 1;
    }
    if (s.usedLastRow > s.lastRow) {
        Stopwatch w(t.deleteLoop);
        s.rowsDeleted =
            deleteRepeatedly(sheet, s.lastRow + 1, s.usedLastRow - s.lastRow, true, s.refused);
    }
    {
        Stopwatch w(t.find);
        auto used = sheet.usedRange();
        s.usedLastColumn = used->column() + used->columnCount() - 1;
    }
    if (s.usedLastColumn > s.lastColumn && s.refused.empty()) {
        Stopwatch w(t.deleteLoop);
        s.columnsDeleted = deleteRepeatedly(sheet, s.lastColumn + 1,
                                            s.usedLastColumn - s.lastColumn, false, s.refused);
    }
    return s;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Quits the instance however the trim ends, as the program does.
struct QuitOnExit {
    std::shared_ptr<automation::Application> app;
    ~QuitOnExit() {
        try {
            app->quit();
        } catch (const automation::Error&) {
        }
    }
};

}  // namespace

TrimReport trimWorkbook(const std::string& input, const std::string& output) {
    engine::registerAsExcelApplication();
    TrimReport report;
    std::shared_ptr<automation::Workbook> book;
    QuitOnExit instance{automation::createObject(automation::kExcelProgId)};
    {
        Stopwatch w(report.timings.open);
        auto books = instance.app->workbooks();
        book =
            isTemplate(input) ? books->open(automation::OpenArgs{input, true}) : books->open(input);
    }
    auto sheets = book->worksheets();
    const Index count = sheets->count();
    for (Index n = 1; n <= count; ++n) {
        report.sheets.push_back(trimSheet(*sheets->item(n), report.timings));
    }
    {
        Stopwatch w(report.timings.save);
        book->saveAs(output);
    }
    report.peakRssKb = peakRssKb();
    return report;
}

}  // namespace enginetrim
