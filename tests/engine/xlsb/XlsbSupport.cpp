// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/xlsb/XlsbSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/Command.h"

namespace tess::test {

namespace {

// Folder of the helper Python scripts, built from the source root fixed at build time, so the
// scripts are found whatever the working directory of the test run.
const std::string kHere = std::string(TESS_SOURCE_DIR) + "/tests/engine/xlsb/";

}  // namespace

void padWorkbook(const std::string& in, const std::string& out, int rows, int columns,
                 bool keepIndex, const std::string& table) {
    // Each path goes through quoted so spaces survive the shell; --keep-index is passed only when
    // keepIndex is set and --table only for a non-empty table; 2>&1 folds the script's error
    // output into r.output.
    const CommandRun r =
        runCommand("/usr/bin/python3 " + quoted(kHere + "pad_workbook.py") + " " + quoted(in) +
                   " " + quoted(out) + " --rows " + std::to_string(rows) + " --columns " +
                   std::to_string(columns) + (keepIndex ? " --keep-index" : "") +
                   (table.empty() ? "" : " --table " + quoted(table)) + " 2>&1");
    // A fatal assertion in this void helper ends only padWorkbook; the script's combined output is
    // printed with the failure.
    ASSERT_EQ(r.status, 0) << r.output;
}

bool haveLibreOffice() {
    // command -v exits with status 0 only when soffice is found on the PATH.
    return runCommand("command -v soffice").status == 0;
}

CommandRun compareWithLibreOffice(const std::vector<std::pair<std::string, std::string>>& pairs,
                                  const std::string& workFolder) {
    std::string command = "/usr/bin/python3 " + quoted(kHere + "compare_with_libreoffice.py") +
                          " " + quoted(workFolder);
    // Pairs are appended input then output, in order; an empty vector passes only the work folder.
    for (const auto& [input, output] : pairs) {
        command += " " + quoted(input) + " " + quoted(output);
    }
    return runCommand(command + " 2>&1");
}

}  // namespace tess::test
