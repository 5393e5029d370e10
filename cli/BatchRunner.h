// SPDX-License-Identifier: Apache-2.0
// Reducing many workbooks N at a time on worker threads, in input order.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "cli/ReduceWorkbook.h"
#include "cli/WorkbookSource.h"

namespace tess::cli {

using ProgressFn = std::function<void(std::size_t done, std::size_t total)>;

// Runs every planned workbook with `jobs` worker threads. progress(done,
// total) is called on the calling thread now and then. Workbooks not begun
// when `cancel` turns true are reported as cancelled. Outcomes come back in
// the order of plan.
std::vector<Outcome> runBatch(const std::vector<PlannedWorkbook>& plan, int jobs,
                              const std::atomic<bool>& cancel, const ProgressFn& progress);

struct StreamSettings {
    int jobs = 1;
    // At most this many workbooks are taken from the source ahead of the
    // oldest one not yet reported: what a slow workbook may hold in memory.
    std::size_t window = 1024;
    std::function<Outcome(const PlannedWorkbook&)> work = reduceWorkbook;
};

// Takes the source's workbooks as they come and reduces them with
// settings.jobs worker threads; report() gets each outcome on the calling
// thread, in the source's order, as soon as it and all before it are done.
// progress(done, total) as for runBatch, total being the workbooks taken so
// far when the source does not know its size.
void runStream(WorkbookSource& source, const StreamSettings& settings,
               const std::atomic<bool>& cancel, const std::function<void(Outcome)>& report,
               const ProgressFn& progress);

}  // namespace tess::cli
