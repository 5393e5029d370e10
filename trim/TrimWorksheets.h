// SPDX-License-Identifier: Apache-2.0
// Making a workbook smaller: on every worksheet, delete the rows below and the
// columns right of the last cell with content, as far as the used range goes.
#pragma once

#include "automation/Automation.h"
#include "trim/TrimProgress.h"

namespace tess {

// Changes workbook in place. Cell contents are never touched. Deletions the
// application refuses (a protected sheet) are skipped; failures before a
// worksheet's trimming begins go to the caller.
void TrimWorksheets(automation::Workbook& workbook, TrimProgress& progress);

}  // namespace tess
