// SPDX-License-Identifier: Apache-2.0
// What trimming tells the world while it works. The windows show it on the
// main window's progress bars; the command line ignores it; the benchmarks
// and the engine's checks record what was found and deleted, and time it.
// Trimming calls it from whichever thread it runs on, so implementations must
// not reach into objects owned by another thread. A hook that throws while
// only observing is ignored: watching must never change what is trimmed.
#pragma once

#include <string>

#include "automation/Automation.h"

namespace tess {

class TrimProgress {
  public:
    virtual ~TrimProgress() = default;
    // Before each worksheet and each deletion: a chance to keep windows live.
    virtual void yield() {}
    // The share of worksheets reached, in per cent.
    virtual void sheetsReached(double percent) { (void)percent; }
    // Long work goes on: show the busy pointer.
    virtual void busy() {}
    // The deletions of the current phase: how many are due, how many done
    // (attempted, refused ones included).
    virtual void deletionsDue(automation::Index count) { (void)count; }
    virtual void deletionsDone(automation::Index count) { (void)count; }

    // Observation only, for reports and timings. Each marks the end of the
    // work that led to it.
    //
    // The workbook is open (when opened through reduceWorkbook).
    virtual void workbookOpened() {}
    // A worksheet is about to be searched.
    virtual void sheetBegins(automation::Worksheet& sheet) { (void)sheet; }
    // Where its content ends; 0 when a search found nothing (then it is left alone).
    virtual void contentEnds(automation::Index lastRow, automation::Index lastColumn) {
        (void)lastRow;
        (void)lastColumn;
    }
    // The last row (rows) or column of the used range before that phase's deletions.
    virtual void usedRangeEnds(bool rows, automation::Index last) {
        (void)rows;
        (void)last;
    }
    // A deletion was refused (a protected sheet, a table); trimming goes on.
    virtual void deletionRefused(const std::string& reason) { (void)reason; }
    // Of those, one the worksheet itself refuses (its protection, a table on
    // it): its rows or columns stay as they were. Called after deletionRefused.
    virtual void sheetRefused(const automation::DeletionRefused& refusal) { (void)refusal; }
    // The trimmed workbook is saved (when saved through reduceWorkbook).
    virtual void workbookSaved() {}
};

}  // namespace tess
