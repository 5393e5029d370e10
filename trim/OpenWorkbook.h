// SPDX-License-Identifier: Apache-2.0
// Opening one workbook on a fresh spreadsheet-application instance.
#pragma once

#include <memory>
#include <string>

#include "automation/Automation.h"

namespace tess {

// True when path is opened for editing: a name ending in "xlt" (exactly so,
// case kept) is a template, which opens as itself rather than as a new
// workbook based on it.
bool opensForEditing(const std::string& path);

// Starts a new instance and opens path in it; the caller takes the instance's
// last workbook. When the open fails the instance is told to quit before the
// failure goes on, so no instance outlives its failed workbook.
std::shared_ptr<automation::Application> OpenWorkbook(const std::string& path);

// The workbook an instance opened last: the one OpenWorkbook opened.
std::shared_ptr<automation::Workbook> lastWorkbook(automation::Application& app);

}  // namespace tess
