// SPDX-License-Identifier: Apache-2.0
// Where a run's workbooks come from, one at a time in input order.
#pragma once

#include <optional>
#include <vector>

#include "cli/WorkbookPlan.h"

namespace tess::cli {

class WorkbookSource {
  public:
    virtual ~WorkbookSource() = default;
    // The next workbook, or nothing when there are no more. Called by one
    // thread at a time; never throws.
    virtual std::optional<PlannedWorkbook> next() = 0;
    // How many workbooks there are in all, when known before the run; 0 when
    // they are only known as they come.
    virtual std::size_t knownTotal() const { return 0; }
};

// The workbooks of a plan made ahead of the run.
class PlannedSource : public WorkbookSource {
  public:
    explicit PlannedSource(const std::vector<PlannedWorkbook>& plan) : plan_(plan) {}
    std::optional<PlannedWorkbook> next() override {
        if (next_ >= plan_.size()) {
            return std::nullopt;
        }
        return plan_[next_++];
    }
    std::size_t knownTotal() const override { return plan_.size(); }

  private:
    const std::vector<PlannedWorkbook>& plan_;
    std::size_t next_ = 0;
};

}  // namespace tess::cli
