// SPDX-License-Identifier: Apache-2.0
// The engine's automation objects: application, workbooks, worksheets and
// ranges over the workbook files an instance has open, in any format.
#pragma once

#include <memory>

#include "automation/Automation.h"
#include "engine/core/WorkbookFile.h"

namespace engine {

// A new, separate instance that opens files with `opener` and recompresses
// saved packages with `recompressor` when a save asks for it.
std::shared_ptr<automation::Application> createApplication(DocumentOpener opener,
                                                           PackageRecompressor recompressor = {});
// An instance of this process that is still referenced and has not quit.
std::shared_ptr<automation::Application> runningApplication();

}  // namespace engine
