// SPDX-License-Identifier: Apache-2.0
// What trimming does outside the cell data that a reader sees first: the
// built-in names printing and filtering use, where views and panes start,
// and sheet entries that reach no part.
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

// Content in A1:E10, formatting on every cell of A1:L40; `head` goes before
// the cell data, `tail` after it.
std::string bloatedSheet(const std::string& head = "", const std::string& tail = "") {
    std::string rows;
    for (int r = 1; r <= 40; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 12; ++c) {
            // Builds the column letter as 'A' plus c, which covers only the one-letter columns A
            // to L used here. For example, r=3 and c=4 gives "E3"; that cell holds a value because
            // r<=10 and c<5, so the last content cell is E10 while the styled cells reach L40.
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
            rows += "<c r=\"" + ref + "\" s=\"1\"" +
                    (r <= 10 && c < 5 ? "><v>1</v></c>" : std::string("/>"));
        }
        rows += "</row>";
    }
    // The dimension claims the whole styled block A1:L40, not just the cells that hold content.
    return sheetXml("<dimension ref=\"A1:L40\"/>" + head + "<sheetData>" + rows + "</sheetData>" +
                    tail);
}

// Returns an empty string when no entry has that name, so a missing part makes the later find
// checks fail instead of throwing.
std::string partOf(const std::string& path, const std::string& name) {
    for (const auto& [n, bytes] : readZip(path)) {
        if (n == name) {
            return bytes;
        }
    }
    return {};
}

// Each missing piece is reported on its own with the whole text, so one failing call shows every
// absent fragment.
void expectHolds(const std::string& text, const std::vector<std::string>& pieces) {
    for (const auto& piece : pieces) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin\n" << text;
    }
}

}  // namespace

TEST(NamesAndViews, PrintAndFilterNamesAreClippedToTheKeptCellsAndOtherNamesStay) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    // "R&D" is trimmed too; "Plain" has nothing to trim.
    const std::vector<TestSheet> sheets{
        {"Data", bloatedSheet()}, {"R&amp;D", bloatedSheet()}, {"Plain", sheetXml("<sheetData/>")}};
    std::string book = workbookParts(sheets)["xl/workbook.xml"];
    const std::string names =
        "<definedNames>"
        "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">"
        "Data!$A$1:$N$40</definedName>"
        "<definedName name=\"_xlnm.Criteria\" localSheetId=\"0\">"
        "Data!$A$1:$B$2,Data!$H$20:$J$25</definedName>"
        "<definedName name=\"_xlnm.Extract\" localSheetId=\"0\">Data!$C:$H</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$L$40</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$1:$2</definedName>"
        // Wholly in trimmed cells: the kept part of the sheet, never #REF!.
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">"
        "'R&amp;D'!$G$20:$H$30</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">Plain!$A$1:$L$40</definedName>"
        "<definedName name=\"Mine\">Data!$A$1:$L$40</definedName>"
        "<definedName name=\"Sum\">SUM(Data!$A$1:$L$40)</definedName>"
        "</definedNames>";
    // 9 is the length of "</sheets>", so the names are spliced in just after the sheets list.
    book.insert(book.find("</sheets>") + 9, names);
    writeWorkbook(input, sheets, {{"xl/workbook.xml", book}});

    // The openpyxl check below opens out.xlsx in the same directory, so it relies on this save
    // having written there.
    const std::string saved = partOf(trimAndSave(dir, input), "xl/workbook.xml");
    // Columns F:L are dropped, so a column past them moves 7 to the left: N (14) becomes G (7),
    // and rows are clipped to 10. Criteria keeps only its first area, because H20:J25 lies wholly
    // in dropped cells. Print_Titles and the names that are not built in stay as they were.
    expectHolds(saved, {
                           "hidden=\"1\">Data!$A$1:$G$10<",  // columns M:N moved left
                           "\"_xlnm.Criteria\" localSheetId=\"0\">Data!$A$1:$B$2<",
                           "\"_xlnm.Extract\" localSheetId=\"0\">Data!$C:$E<",
                           "localSheetId=\"0\">Data!$A$1:$E$10<",
                           "\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$1:$2<",
                           "localSheetId=\"1\">'R&amp;D'!$A$1:$E$10<",
                           "localSheetId=\"2\">Plain!$A$1:$L$40<",
                           "\"Mine\">Data!$A$1:$L$40<",
                           "\"Sum\">SUM(Data!$A$1:$L$40)<",
                       });
    // Even the R&D area, which lay wholly in dropped cells, became the kept block A1:E10 rather
    // than an error reference.
    EXPECT_EQ(saved.find("#REF!"), std::string::npos);
    // An independent reader takes the saved print area.
    const std::string seen = runPython(
        "import sys, openpyxl\n"
        "print(openpyxl.load_workbook(sys.argv[1])[\"Data\"].print_area)\n",
        {dir.file("out.xlsx").toStdString()});
    // openpyxl reports the print area as a list of ranges, with the sheet name left off.
    EXPECT_EQ(seen, "['$A$1:$E$10']\n");
}

TEST(NamesAndViews, ViewsStartInsideTheKeptCellsAndFrozenPanesBelowTheirSplit) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    // The view is scrolled to C35, past the kept rows, and the frozen pane splits off 7 columns
    // and 20 rows.
    const std::string frozen =
        "<sheetViews><sheetView workbookViewId=\"0\" topLeftCell=\"C35\">"
        "<pane xSplit=\"7\" ySplit=\"20\" topLeftCell=\"H21\" activePane=\"bottomRight\" "
        "state=\"frozen\"/></sheetView></sheetViews>";
    // This pane is not frozen, so its xSplit and ySplit values are not row or column counts.
    const std::string custom =
        "<customSheetViews><customSheetView guid=\"{00000000-0000-0000-0000-000000000001}\" "
        "topLeftCell=\"J30\"><pane xSplit=\"2000\" ySplit=\"3000\" topLeftCell=\"K35\" "
        "activePane=\"bottomRight\"/></customSheetView></customSheetViews>";
    writeWorkbook(input, {{"Data", bloatedSheet(frozen, custom)}});

    const std::string saved = partOf(trimAndSave(dir, input), "xl/worksheets/sheet1.xml");
    // C35 is pulled up to row 10, and column C is already inside the kept block. The frozen pane
    // keeps H21, just past its split, even though that cell lies beyond the kept cells. The custom
    // view's J30 and its pane's K35 are both clipped to E10.
    expectHolds(saved, {
                           "<sheetView workbookViewId=\"0\" topLeftCell=\"C10\">",
                           // The frozen rows 1:20 and columns A:G stay frozen.
                           "xSplit=\"7\" ySplit=\"20\" topLeftCell=\"H21\"",
                           "topLeftCell=\"E10\"><pane",
                           "ySplit=\"3000\" topLeftCell=\"E10\"",
                       });
}

TEST(NamesAndViews, SheetEntriesReachingNoPartAreKeptAndTheOthersTrimmed) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    const std::vector<TestSheet> sheets{{"Data", bloatedSheet()}};
    std::string book = workbookParts(sheets)["xl/workbook.xml"];
    // One entry has an empty relationship id and the other names an id that has no relationship,
    // so neither reaches a part.
    const std::string broken =
        "<sheet name=\"Empty id\" sheetId=\"7\" r:id=\"\"/>"
        "<sheet name=\"Unrelated\" sheetId=\"8\" r:id=\"rId77\"/>";
    // Inserting the entries before the closing tag makes them entries of the sheets list.
    book.insert(book.find("</sheets>"), broken);
    writeWorkbook(input, sheets, {{"xl/workbook.xml", book}});

    auto opened = openWorkbook(input);
    // Only Data is opened as a worksheet; the two broken entries are not counted.
    EXPECT_EQ(opened.book->worksheets()->count(), 1);
    // Calls the trim directly and saves separately, so the broken entries pass through both steps.
    trimWorksheets(*opened.book);
    const std::string output = dir.file("out.xlsx").toStdString();
    opened.book->saveAs(output);
    // The broken entries come out byte for byte as they went in.
    EXPECT_NE(partOf(output, "xl/workbook.xml").find(broken), std::string::npos);
    // Data is still trimmed to its content, A1:E10.
    EXPECT_NE(partOf(output, "xl/worksheets/sheet1.xml").find("<dimension ref=\"A1:E10\"/>"),
              std::string::npos);
}
