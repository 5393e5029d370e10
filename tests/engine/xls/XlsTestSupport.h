// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the .xls engine's workbook-level tests: the independent
// checks and refusals.
#pragma once

#include <string>

#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/TestWorkbook.h"

namespace tess::test {

// compare_xls.py's verdict on a trimmed workbook: "OK\n" when nothing was lost.
std::string compareWithInput(const std::string& input, const std::string& output);
// The description of the refusal to open `path`, or "" when it opened.
std::string refusal(const std::string& path);

}  // namespace tess::test
