// SPDX-License-Identifier: Apache-2.0
#include "trim/TrimWorksheets.h"

#include <exception>
#include <memory>

namespace tess {
namespace {

using automation::Index;
using automation::Worksheet;

// Runs f; when the trimming of the previous sheet is still winding down, a
// failure is dropped and the work goes on, the value f would have set keeping
// its old one.
template <class F>
void maybeIgnored(bool ignore, F&& f) {
    if (!ignore) {
        f();
        return;
    }
    try {
        f();
    } catch (...) {
    }
}

template <class F>
void ignored(F&& f) {
    maybeIgnored(true, std::forward<F>(f));
}

// The row (or column) of the last cell with content, searching backwards from
// the first cell so the search wraps to the end of the sheet; 0 when the
// sheet holds nothing or the search fails.
Index lastContent(Worksheet& sheet, automation::SearchOrder order) {
    Index found = 0;
    ignored([&] {
        automation::FindArgs args;
        args.after = sheet.cells()->item(1);
        args.searchOrder = order;
        const auto cell = sheet.cells()->find(args);
        if (cell) {
            found = order == automation::xlByRows ? cell->row() : cell->column();
        }
    });
    return found;
}

// Deletes the entire rows (or columns) numbered after `last` up to `end`, one
// at a time, each failure skipped but counted.
void deleteBeyond(Worksheet& sheet, Index last, Index end, bool rows, TrimProgress& progress) {
    const Index due = end - last;
    ignored([&] { progress.deletionsDue(due > 0 ? due : 0); });
    Index done = 0;
    for (Index k = 1; k <= due; ++k) {
        ignored([&] { progress.yield(); });
        try {
            if (rows) {
                sheet.cells(last + 1, 1)->entireRow()->remove();
            } else {
                sheet.cells(1, last + 1)->entireColumn()->remove();
            }
        } catch (const automation::DeletionRefused& e) {
            ignored([&] { progress.deletionRefused(e.what()); });
            ignored([&] { progress.sheetRefused(e); });
        } catch (const std::exception& e) {
            ignored([&] { progress.deletionRefused(e.what()); });
        } catch (...) {
        }
        ++done;
        ignored([&] { progress.deletionsDone(done); });
    }
}

// The number of the used range's last row (or column). The range may start
// below row 1 (right of column 1), so its count alone would stop short.
Index usedEnd(Worksheet& sheet, bool rows, TrimProgress& progress) {
    Index end = 0;
    ignored([&] {
        const auto used = sheet.usedRange();
        end = rows ? used->row() + used->rowCount() - 1 : used->column() + used->columnCount() - 1;
    });
    ignored([&] { progress.usedRangeEnds(rows, end); });
    return end;
}

}  // namespace

void TrimWorksheets(automation::Workbook& workbook, TrimProgress& progress) {
    const auto sheets = workbook.worksheets();
    const Index count = sheets->count();
    std::shared_ptr<Worksheet> sheet;
    bool lastTrimmed = false;
    for (Index n = 1; n <= count; ++n) {
        // After a trimmed sheet its failures are dropped up to the next
        // sheet's searches, so one stubborn sheet cannot stop the workbook.
        maybeIgnored(lastTrimmed, [&] { progress.yield(); });
        maybeIgnored(lastTrimmed, [&] { sheet = sheets->item(n); });
        maybeIgnored(lastTrimmed, [&] {
            progress.sheetsReached(static_cast<double>(n) / static_cast<double>(sheets->count()) *
                                   100.0);
        });
        maybeIgnored(lastTrimmed, [&] { progress.busy(); });
        if (!sheet) {
            throw automation::Error("Cannot read worksheet " + std::to_string(n) + " of " +
                                    workbook.fullName());
        }
        ignored([&] { progress.sheetBegins(*sheet); });
        const Index lastRow = lastContent(*sheet, automation::xlByRows);
        const Index lastColumn = lastContent(*sheet, automation::xlByColumns);
        ignored([&] { progress.contentEnds(lastRow, lastColumn); });
        lastTrimmed = lastRow != 0 && lastColumn != 0;
        if (!lastTrimmed) {
            continue;
        }
        deleteBeyond(*sheet, lastRow, usedEnd(*sheet, true, progress), true, progress);
        deleteBeyond(*sheet, lastColumn, usedEnd(*sheet, false, progress), false, progress);
    }
    maybeIgnored(lastTrimmed, [&] { progress.deletionsDone(0); });
}

}  // namespace tess
