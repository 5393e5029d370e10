// SPDX-License-Identifier: Apache-2.0
// The start-up check that the spreadsheet application can be started.
#pragma once

namespace tess {

inline constexpr const char* kNotInstalledText =
    "Excel is not installed on this computer. You need to have it installed to use this "
    "software.";

// Creates "Excel.Application" and releases it at once. When that fails, tells
// the user and returns false; the program carries on either way.
bool CheckExcelInstalled();

}  // namespace tess
