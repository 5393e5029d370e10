// Reducing many workbooks N at a time on worker threads, in input order.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "cli/ReduceWorkbook.h"

namespace tess::cli {

// Runs every planned workbook with `jobs` worker threads. progress(done,
// total) is called on the calling thread now and then. Workbooks not begun
// when `cancel` turns true are reported as cancelled. Outcomes come back in
// the order of plan.
std::vector<Outcome> runBatch(const std::vector<PlannedWorkbook>& plan, int jobs,
                              const std::atomic<bool>& cancel,
                              const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace tess::cli
