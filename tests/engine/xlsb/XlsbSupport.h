// SPDX-License-Identifier: Apache-2.0
// Shared by the tests of whole binary workbooks: the project's sample files,
// the padding generator and LibreOffice as an independent reader.
#pragma once

#include <string>
#include <vector>

namespace xlsbtest {

// A file of tests/data.
std::string dataFile(const std::string& name);

// Runs tests/engine/xlsb/pad_workbook.py; fails the test when it fails.
// `table` ("first row,last row,first column,last column") adds a table whose
// name is the null string.
void padWorkbook(const std::string& in, const std::string& out, int rows, int columns,
                 bool keepIndex = false, const std::string& table = "");

// The exit status and standard output of a shell command.
struct Run {
    int status = -1;
    std::string output;
};
Run run(const std::string& command);

bool haveLibreOffice();

// Has LibreOffice read every pair (input, trimmed output) in one batch and
// compare every sheet's cells; the report names each pair that differs.
Run compareWithLibreOffice(const std::vector<std::pair<std::string, std::string>>& pairs,
                           const std::string& workFolder);

}  // namespace xlsbtest
