// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/xlsb/XlsbSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/Command.h"

namespace xlsbtest {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char ch : text) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

const std::string kHere = std::string(TESS_SOURCE_DIR) + "/tests/engine/xlsb/";

}  // namespace

std::string dataFile(const std::string& name) {
    return std::string(TESS_SOURCE_DIR) + "/tests/data/" + name;
}

Run run(const std::string& command) {
    const tess::test::CommandRun r = tess::test::runCommand(command + " 2>&1");
    return Run{r.status, r.output};
}

void padWorkbook(const std::string& in, const std::string& out, int rows, int columns,
                 bool keepIndex, const std::string& table) {
    const Run r = run("/usr/bin/python3 " + quoted(kHere + "pad_workbook.py") + " " + quoted(in) +
                      " " + quoted(out) + " --rows " + std::to_string(rows) + " --columns " +
                      std::to_string(columns) + (keepIndex ? " --keep-index" : "") +
                      (table.empty() ? "" : " --table " + quoted(table)));
    ASSERT_EQ(r.status, 0) << r.output;
}

bool haveLibreOffice() {
    return run("command -v soffice").status == 0;
}

Run compareWithLibreOffice(const std::vector<std::pair<std::string, std::string>>& pairs,
                           const std::string& workFolder) {
    std::string command = "/usr/bin/python3 " + quoted(kHere + "compare_with_libreoffice.py") +
                          " " + quoted(workFolder);
    for (const auto& [input, output] : pairs) {
        command += " " + quoted(input) + " " + quoted(output);
    }
    return run(command);
}

}  // namespace xlsbtest
