// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/xls/XlsTestSupport.h"

#include <cstdio>

#include "tests/engine/TestWorkbook.h"
#include "tests/support/Command.h"

namespace xlstest {

std::string sourceFile(const std::string& relative) {
    return std::string(TESS_SOURCE_DIR) + "/" + relative;
}

std::string run(const std::string& command) {
    return tess::test::runCommand(command).output;
}

std::string trimAndSave(const tess::test::TempDir& dir, const std::string& input,
                        const std::string& name) {
    auto opened = enginetest::openWorkbook(input);
    enginetest::trimWorksheets(*opened.book);
    const std::string output = dir.file(QString::fromStdString(name)).toStdString();
    opened.book->saveAs(output);
    return output;
}

std::string compareWithInput(const std::string& input, const std::string& output) {
    return run("/usr/bin/python3 '" + sourceFile("tests/engine/xls/compare_xls.py") + "' '" +
               input + "' '" + output + "' 2>&1");
}

std::string refusal(const std::string& path) {
    try {
        enginetest::openWorkbook(path);
    } catch (const automation::Error& e) {
        return e.what();
    }
    return {};
}

}  // namespace xlstest
