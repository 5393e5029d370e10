// SPDX-License-Identifier: Apache-2.0
// The engine's automation objects: application, workbooks, worksheets and
// ranges over the workbook files an instance has open, in any format. They
// hold no rules of their own: a range's Delete is a run of the worksheet's
// rows or columns (one row: a run of one), Find answers from the sheet's
// extent, and a save goes through the same saver the engine's documents use.
#pragma once

#include <memory>

#include "automation/Automation.h"
#include "engine/WorkbookFile.h"

namespace engine {

// A new, separate instance that opens files with `opener` and saves them
// with `saver` when a save names its arguments (recompression, threads).
std::shared_ptr<automation::Application> createApplication(DocumentOpener opener,
                                                           WorkbookSaver saver = {});
// An instance of this process that is still referenced and has not quit.
std::shared_ptr<automation::Application> runningApplication();

}  // namespace engine
