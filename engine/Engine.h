// SPDX-License-Identifier: Apache-2.0
// The workbook engine's entry points besides engine::Document: its
// registration as the spreadsheet application the window drives, and the
// deep step of a saved package on its own.
#pragma once

#include <string>

#include "automation/Automation.h"
#include "engine/Document.h"
#include "engine/Explain.h"
#include "engine/deep/ConsolidationReport.h"

namespace engine {

// Registers the engine as the "Excel.Application" automation server. Its
// objects stand on the same worksheets and the same save as Document.
void registerAsExcelApplication();

// Saves the package of `format` (XML or binary records) at `package` as
// `target` with its unused and duplicate cell formats and shared strings
// removed and every reference renumbered (the deep step), through the
// checked save (permissions no wider than `input`'s); a step the workbook
// does not allow is left out and the report says why. Throws
// automation::Error naming target.
ConsolidationReport saveConsolidated(Format format, const std::string& package,
                                     const std::string& target, const std::string& input);

}  // namespace engine
