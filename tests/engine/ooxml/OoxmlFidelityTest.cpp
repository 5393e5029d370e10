// SPDX-License-Identifier: Apache-2.0
// Workbooks openpyxl writes with every kind of last cell, a note,
// validations, a merge, a print area of several ranges and a scrolled, frozen
// view beside the deleted rows and columns, trimmed through the automation
// interface and compared with openpyxl (make_fidelity.py, compare_fidelity.py).
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using tess::test::shell;

namespace {

const std::string kScripts = tess::test::sourceFile("tests/engine/ooxml/");

}  // namespace

TEST(OoxmlFidelity, EveryKindOfLastCellKeepsItsRowColumnNoteValidationsAndNames) {
    tess::test::TempDir dir;
    const std::string folder = dir.mkdir("in").toStdString();
    std::istringstream cases(
        shell("/usr/bin/python3 '" + kScripts + "make_fidelity.py' '" + folder + "'"));
    int count = 0;
    for (std::string name; std::getline(cases, name); ++count) {
        SCOPED_TRACE(name);
        const std::string input = folder + "/" + name + ".xlsx";
        const std::string output =
            dir.file(QString::fromStdString(name + "-out.xlsx")).toStdString();
        {
            auto opened = tess::test::openWorkbook(input);
            tess::test::trimWorksheets(*opened.book);
            opened.book->saveAs(output);
        }
        // The last content cell is D6: the kept sheet is 6 rows by 4 columns.
        EXPECT_EQ(shell("/usr/bin/python3 '" + kScripts + "compare_fidelity.py' '" + input + "' '" +
                        output + "' 6 4 2>&1"),
                  "OK\n");
    }
    EXPECT_EQ(count, 8) << "the generator wrote fewer workbooks than it has cases";
}
