// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the .xls engine's workbook-level tests: trimming and
// saving through the automation interface, and the independent checks.
#pragma once

#include <string>

#include "tests/support/TempDir.h"

namespace xlstest {

std::string sourceFile(const std::string& relative);
// Runs a command and returns its standard output.
std::string run(const std::string& command);
// Opens `input`, trims it as the program does and saves it as `name` in `dir`.
std::string trimAndSave(const tess::test::TempDir& dir, const std::string& input,
                        const std::string& name);
// compare_xls.py's verdict on a trimmed workbook: "OK\n" when nothing was lost.
std::string compareWithInput(const std::string& input, const std::string& output);
// The description of the refusal to open `path`, or "" when it opened.
std::string refusal(const std::string& path);

}  // namespace xlstest
