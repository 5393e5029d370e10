// Dealing with spreadsheet-application instances as a whole: noticing one the
// user already runs, and starting a fresh one per workbook.
#pragma once

#include <QString>
#include <memory>

#include "automation/Automation.h"

namespace tess {

// True when a running instance answers with its usual default value. Never
// fails: anything going wrong means no instance.
bool IsExcelRunning();

// Asks whether to go on when an instance is already running. True when the
// run must not start (the user did not answer Yes).
bool WarnIfExcelOpen();

// Starts a new instance and opens path in it; the caller takes the instance's
// last workbook. Templates (".xlt") are opened for editing rather than as a
// new workbook based on them. When the open fails the instance is told to quit
// before the failure goes on, so no instance outlives its failed workbook.
std::shared_ptr<automation::Application> OpenWorkbook(const QString& path);

}  // namespace tess
