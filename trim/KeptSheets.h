// SPDX-License-Identifier: Apache-2.0
// Which worksheets a trim had to leave as they were, and why: a sheet
// protected against deleting rows or columns, or a table that needs them,
// refuses the deletions, and the workbook then shrinks far less than its
// empty rows promise. The user is told which sheets those were.
#pragma once

#include <string>
#include <vector>

#include "trim/TrimProgress.h"

namespace tess {

struct KeptSheet {
    std::string name;
    automation::DeletionRefused::Cause cause;  // the first refusal's
    std::string reason;                        // each distinct reason, joined by "; "
};

// Records the refusals of each worksheet of one workbook while passing every
// call on to the progress it watches for (the window's bars, say).
class KeptSheetsRecorder : public TrimProgress {
  public:
    explicit KeptSheetsRecorder(TrimProgress& next) : next_(next) {}
    // Records only, passing nothing on.
    KeptSheetsRecorder() : KeptSheetsRecorder(nothing()) {}

    const std::vector<KeptSheet>& sheets() const { return sheets_; }

    void yield() override { next_.yield(); }
    void sheetsReached(double percent) override { next_.sheetsReached(percent); }
    void busy() override { next_.busy(); }
    void deletionsDue(automation::Index count) override { next_.deletionsDue(count); }
    void deletionsDone(automation::Index count) override { next_.deletionsDone(count); }
    void workbookOpened() override { next_.workbookOpened(); }
    void sheetBegins(automation::Worksheet& sheet) override;
    void contentEnds(automation::Index lastRow, automation::Index lastColumn) override {
        next_.contentEnds(lastRow, lastColumn);
    }
    void usedRangeEnds(bool rows, automation::Index last) override {
        next_.usedRangeEnds(rows, last);
    }
    void deletionRefused(const std::string& reason) override { next_.deletionRefused(reason); }
    void sheetRefused(const automation::DeletionRefused& refusal) override;
    void workbookSaved() override { next_.workbookSaved(); }

  private:
    static TrimProgress& nothing();

    TrimProgress& next_;
    std::string current_;
    bool currentNoted_ = false;
    std::vector<KeptSheet> sheets_;
};

}  // namespace tess
