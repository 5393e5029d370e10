// SPDX-License-Identifier: Apache-2.0
// Noticing a spreadsheet-application instance the user already runs. Fresh
// instances per workbook are started by OpenWorkbook (trim/OpenWorkbook.h).
#pragma once

namespace tess {

// True when a running instance answers with its usual default value. Never
// fails: anything going wrong means no instance.
bool IsExcelRunning();

// Asks whether to go on when an instance is already running. True when the
// run must not start (the user did not answer Yes).
bool WarnIfExcelOpen();

}  // namespace tess
