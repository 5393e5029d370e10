// SPDX-License-Identifier: Apache-2.0
// Workbooks holding every kind of cell, a note, validations, a merge, a
// clipped print area and a scrolled, frozen view beside the deleted rows and
// columns, trimmed and compared with xlrd and olefile (make_fidelity.py,
// compare_fidelity.py).
#include <gtest/gtest.h>

#include <sstream>

#include "tests/engine/xls/XlsTestSupport.h"
#include "tests/support/TempDir.h"

using namespace tess::test;

TEST(XlsFidelity, EveryKindOfLastCellKeepsItsRowColumnNoteValidationsAndNames) {
    tess::test::TempDir dir;
    const std::string folder = dir.mkdir("in").toStdString();
    std::istringstream cases(shell("/usr/bin/python3 '" +
                                   sourceFile("tests/engine/xls/make_fidelity.py") + "' '" +
                                   folder + "'"));
    int count = 0;
    for (std::string name; std::getline(cases, name); ++count) {
        SCOPED_TRACE(name);
        const std::string input = folder + "/" + name + ".xls";
        const std::string output = trimAndSave(dir, input, name + "-out.xls");
        // The last content cell is D6: the kept sheet is 6 rows by 4 columns.
        EXPECT_EQ(shell("/usr/bin/python3 '" + sourceFile("tests/engine/xls/compare_fidelity.py") +
                        "' '" + input + "' '" + output + "' 6 4 2>&1"),
                  "OK\n");
    }
    EXPECT_EQ(count, 6) << "the generator wrote fewer workbooks than it has cases";
}
