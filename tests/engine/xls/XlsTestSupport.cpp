// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/xls/XlsTestSupport.h"

#include <cstdio>

#include "tests/support/Command.h"
#include "tests/support/TestWorkbook.h"

namespace tess::test {

// Stderr is merged into stdout, so a script error or traceback becomes the returned text and shows
// up in the failed comparison against "OK\n".
std::string compareWithInput(const std::string& input, const std::string& output) {
    return shell("/usr/bin/python3 '" + sourceFile("tests/engine/xls/compare_xls.py") + "' '" +
                 input + "' '" + output + "' 2>&1");
}

std::string refusal(const std::string& path) {
    try {
        // The opened workbook is discarded at once; only whether opening throws matters.
        tess::test::openWorkbook(path);
    } catch (const automation::Error& e) {
        return e.what();
    }
    return {};
}

}  // namespace tess::test
