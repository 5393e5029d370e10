// SPDX-License-Identifier: Apache-2.0
// Shared by the tests of whole binary workbooks: the padding generator and
// LibreOffice as an independent reader.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/DataFile.h"

namespace tess::test {

// Runs tests/engine/xlsb/pad_workbook.py; fails the test when it fails.
// `table` ("first row,last row,first column,last column") adds a table whose
// name is the null string.
void padWorkbook(const std::string& in, const std::string& out, int rows, int columns,
                 bool keepIndex = false, const std::string& table = "");

bool haveLibreOffice();

// Has LibreOffice read every pair (input, trimmed output) in one batch and
// compare every sheet's cells; the report (standard output and error) names
// each pair that differs.
CommandRun compareWithLibreOffice(const std::vector<std::pair<std::string, std::string>>& pairs,
                                  const std::string& workFolder);

}  // namespace tess::test
