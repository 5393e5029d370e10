// SPDX-License-Identifier: Apache-2.0
// Which worksheets a trim had to leave as they were, and why: a sheet
// protected against deleting rows or columns, or a table that needs them,
// refuses the deletions, and a workbook then shrinks far less than its empty
// rows promise. The command line names these sheets.
#pragma once

#include <QString>
#include <vector>

#include "trim/TrimProgress.h"

namespace tess::cli {

struct KeptSheet {
    QString name;
    QString cause;   // "protected" or "table": the first refusal's
    QString reason;  // each distinct reason, joined by "; "
};

// Records, while trimming, the refusals of each worksheet. Trimming runs on
// one thread per workbook, so one recorder serves one workbook.
class KeptSheetsRecorder : public TrimProgress {
  public:
    void sheetBegins(automation::Worksheet& sheet) override;
    void sheetRefused(const automation::DeletionRefused& refusal) override;

    const std::vector<KeptSheet>& sheets() const { return sheets_; }

  private:
    QString current_;
    bool currentNoted_ = false;
    std::vector<KeptSheet> sheets_;
};

}  // namespace tess::cli
