// SPDX-License-Identifier: Apache-2.0
// What a trimmed package's entries tell a reader besides their bytes: a
// rewritten part keeps the date its entry had, as the parts copied whole do.
#include <gtest/gtest.h>
#include <zip.h>

#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

// Gives every entry of the package at `path` the same date, long past.
void dateEveryEntry(const std::string& path, time_t when) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), 0, &error);
    ASSERT_NE(z, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(i), when, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

TEST(SavedEntries, RewrittenPartsKeepTheirOwnDate) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    const std::string output = dir.file("out.xlsx").toStdString();
    const std::string bloated =
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "<row r=\"40\"><c r=\"H40\" s=\"1\"/></row></sheetData>";
    writeWorkbook(input, {{"Sheet1", sheetXml(bloated)}});
    dateEveryEntry(input, 981173106);  // 3 February 2001
    {
        auto opened = openWorkbook(input);
        trimWorksheets(*opened.book);
        opened.book->saveAs(output);
    }
    // Python's zipfile reads each entry's date as the central directory holds it.
    const std::string script =
        "import sys, zipfile\n"
        "dates = [{i.filename: i.date_time for i in zipfile.ZipFile(p).infolist()}"
        " for p in sys.argv[1:]]\n"
        "print(sorted(n for n in dates[1] if dates[1][n] != dates[0].get(n)))\n";
    EXPECT_EQ(runPython(script, {input, output}), "[]\n");
    EXPECT_NE(readZip(output), readZip(input)) << "the sheet must have been rewritten";
}
