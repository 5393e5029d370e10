// SPDX-License-Identifier: Apache-2.0
// The workbooks a list of paths names, taken as the list is read.
#pragma once

#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>

#include "cli/NameList.h"
#include "cli/StreamPlan.h"
#include "cli/WorkbookSource.h"

namespace tess::cli {

// Each name of the list is a workbook or a folder, a folder standing for the
// workbooks collectWorkbooks finds below it. What is left out or cannot be
// read is told to notice(text, problem) as it is met: problem is true for
// what makes the run fail (a folder or the list that cannot be read).
class ListedPaths {
  public:
    using Notice = std::function<void(const QString& text, bool problem)>;
    ListedPaths(NameList& names, Notice notice) : names_(names), notice_(std::move(notice)) {}

    // The next workbook's path, or nothing at the end of the list or when
    // the list cannot be read further.
    std::optional<QString> next();
    bool hadProblems() const { return problems_; }

  private:
    NameList& names_;
    Notice notice_;
    std::deque<QString> found_;  // the rest of the folder being listed
    bool problems_ = false;
    bool ended_ = false;
};

// ListedPaths planned one by one, for the batch runner. Once `cancel` turns
// true no more of the list is read.
class ListedWorkbooks : public WorkbookSource {
  public:
    ListedWorkbooks(ListedPaths& paths, const QString& outputFolder, WorkbookSettings settings,
                    const std::atomic<bool>& cancel)
        : paths_(paths), planner_(outputFolder), settings_(std::move(settings)), cancel_(cancel) {}

    std::optional<PlannedWorkbook> next() override;
    // True when the run was cancelled before the whole list was read.
    bool leftUnread() const { return leftUnread_; }
    // How many workbooks were taken.
    std::size_t taken() const { return taken_; }

  private:
    ListedPaths& paths_;
    OutputPlanner planner_;
    WorkbookSettings settings_;  // for every workbook
    const std::atomic<bool>& cancel_;
    bool leftUnread_ = false;
    std::size_t taken_ = 0;
};

}  // namespace tess::cli
