// SPDX-License-Identifier: Apache-2.0
// Trimming through the automation interface and saving: what the saved
// worksheet holds, what stays byte for byte, and how saving fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

// Content in A1:E10, formatting on every cell of A1:L40.
std::string bloatedSheet(const std::string& after = "") {
    // Each of the 40 rows holds twelve cells A to L, all with style 1, but only rows 1 to 10 in
    // columns A to E get a value, r*100+c. C4, for example, gets 4*100+2 = 402, and the fifty
    // values add up to 5*100*55 + 10*(0+1+2+3+4) = 27600.
    std::string rows;
    for (int r = 1; r <= 40; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\" spans=\"1:12\">";
        for (int c = 0; c < 12; ++c) {
            // Building the letter as 'A'+c gives one letter only while c stays below 26; here c
            // runs 0 to 11, so A to L.
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
            if (r <= 10 && c < 5) {
                rows +=
                    "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(r * 100 + c) + "</v></c>";
            } else {
                // Cells past E10 carry a style and nothing else, which is the formatting the trim
                // is expected to drop.
                rows += "<c r=\"" + ref + "\" s=\"1\"/>";
            }
        }
        rows += "</row>";
    }
    // The dimension claims the whole formatted block A1:L40, and `after` follows sheetData so
    // callers can append elements that belong after the cell data.
    return sheetXml("<dimension ref=\"A1:L40\"/><sheetData>" + rows + "</sheetData>" + after);
}

// Searches the package entries in order by name and returns an empty string when no entry matches,
// so a missing part surfaces as failed finds instead of an exception.
std::string partOf(const std::string& path, const std::string& name) {
    for (const auto& [n, bytes] : readZip(path)) {
        if (n == name) {
            return bytes;
        }
    }
    return {};
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one past each hit, so overlapping matches count too. An empty `what`
    // matches at every position, giving text.size()+1.
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(TrimAndSave, TrimmedSheetEndsAtItsLastContentCellAndKeepsContentAndFormat) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    writeWorkbook(input, {{"Data", bloatedSheet()}, {"Empty", sheetXml("<sheetData/>")}});
    // The input's bytes are kept so the check after the save can prove trimming wrote only to the
    // output.
    const std::string before = readFile(input);

    const std::string output = trimAndSave(dir, input);
    EXPECT_EQ(readFile(input), before) << "the input must not change";

    auto again = openWorkbook(output);
    auto sheet = again.book->worksheets()->item(1);
    EXPECT_EQ(sheet->usedRange()->rowCount(), 10);
    EXPECT_EQ(sheet->usedRange()->columnCount(), 5);
    const std::string xml = partOf(output, "xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find("<dimension ref=\"A1:E10\"/>"), std::string::npos);
    // 50 is 10 rows by 5 columns: every cell outside A1:E10 is gone, and every cell kept still
    // carries its style.
    EXPECT_EQ(countOf(xml, "<c "), 50);
    EXPECT_EQ(countOf(xml, "s=\"1\""), 50);

    // An independent reader sees the same values.
    const std::string script =
        "import sys, openpyxl\n"
        "for p in sys.argv[1:]:\n"
        "    ws = openpyxl.load_workbook(p)[\"Data\"]\n"
        "    print(ws.max_row, ws.max_column, sum(c.value or 0 for r in ws.iter_rows() for c in "
        "r))\n";
    // The script prints one line per path, input first. openpyxl counts the formatting-only cells,
    // so the input reports 40 rows and 12 columns, while both files sum to 27600.
    const std::string seen = runPython(script, {input, output});
    EXPECT_EQ(seen, "40 12 27600\n10 5 27600\n");
}

TEST(TrimAndSave, CoordinateElementsAreClippedWithTheDeletedRowsAndColumns) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    // Rows 11 to 40 and columns F to L are outside the content, so each coordinate below points
    // into, straddles or lies wholly past the kept block A1:E10.
    const std::string head =
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"2\" topLeftCell=\"A30\" "
        "state=\"frozen\"/><selection activeCell=\"H20\" sqref=\"H20:J25 B2\"/></sheetView>"
        "</sheetViews><cols><col min=\"1\" max=\"5\" width=\"9\"/>"
        "<col min=\"6\" max=\"12\" width=\"3\"/></cols>";
    // Filter column ids count from A, so id 8 is column I, which is deleted. Id 13 is column N,
    // which moves left by the seven deleted columns to id 6, inside the clipped ref A1:G10.
    const std::string tail =
        "<autoFilter ref=\"A1:N40\"><filterColumn colId=\"1\"><filters><filter val=\"1\"/>"
        "</filters></filterColumn><filterColumn colId=\"8\"><filters blank=\"1\"/>"
        "</filterColumn><filterColumn colId=\"13\"><filters blank=\"1\"/></filterColumn>"
        "</autoFilter>"
        "<mergeCells count=\"4\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"D9:G12\"/>"
        "<mergeCell ref=\"H20:I21\"/><mergeCell ref=\"E10:H14\"/></mergeCells>"
        "<conditionalFormatting sqref=\"A1:L40\"><cfRule type=\"expression\" dxfId=\"0\" "
        "priority=\"1\">"
        "<formula>A1&gt;5</formula></cfRule></conditionalFormatting>"
        "<conditionalFormatting sqref=\"G30:H31\"><cfRule type=\"expression\" dxfId=\"0\" "
        "priority=\"2\">"
        "<formula>TRUE</formula></cfRule></conditionalFormatting>"
        "<dataValidations count=\"2\"><dataValidation type=\"whole\" "
        "sqref=\"C3:C40\"><formula1>1</formula1>"
        "</dataValidation><dataValidation type=\"whole\" "
        "sqref=\"K30\"><formula1>1</formula1></dataValidation>"
        "</dataValidations>"
        "<hyperlinks><hyperlink ref=\"K35\" location=\"Data!A1\"/></hyperlinks>"
        "<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"5\" max=\"16383\" man=\"1\"/>"
        "<brk id=\"20\" max=\"16383\" man=\"1\"/></rowBreaks>"
        "<ignoredErrors><ignoredError sqref=\"K30:L31\" numberStoredAsText=\"1\"/>"
        "</ignoredErrors>";
    std::string xml = bloatedSheet(tail);
    // 25 is the length of the dimension element. It is written back followed by the views and
    // column widths, so both sit right after the dimension.
    xml.replace(xml.find("<dimension ref=\"A1:L40\"/>"), 25, "<dimension ref=\"A1:L40\"/>" + head);
    writeWorkbook(input, {{"Data", xml}});

    // Expected results: A30 and H20 clamp to the last kept row and column. H20:J25 lies wholly
    // past the block and leaves B2. D9:G12 clips to D9:E10, E10:H14 shrinks to one cell and goes,
    // and only the break after row 5 survives.
    const std::string saved = partOf(trimAndSave(dir, input), "xl/worksheets/sheet1.xml");
    for (const char* expected :
         {"topLeftCell=\"A10\"", "activeCell=\"E10\"", "sqref=\"B2\"",
          "<col min=\"1\" max=\"5\" width=\"9\"/>",
          // Filter columns are numbered from the filter's first column.
          "<autoFilter ref=\"A1:G10\"><filterColumn colId=\"1\"><filters><filter val=\"1\"/>"
          "</filters></filterColumn><filterColumn colId=\"6\"><filters blank=\"1\"/>"
          "</filterColumn></autoFilter>",
          "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/>"
          "<mergeCell ref=\"D9:E10\"/></mergeCells>",
          "<conditionalFormatting sqref=\"A1:E10\">", "<dataValidations count=\"1\">",
          "sqref=\"C3:C10\"", "<hyperlink ref=\"K35\"",
          "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"5\""}) {
        // On failure the whole saved part is printed to show what the clipping produced.
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << "\nin\n" << saved;
    }
    // A merge left with one cell and a container left without children go.
    for (const char* gone :
         {"G30", "K30", "width=\"3\"", "H20:I21", "id=\"20\"", "ref=\"E10\"", "ignoredErrors"}) {
        // K30 and G30 stand for the validation, ignored error and formatting lying wholly in
        // deleted cells. The hyperlink at K35, checked above, is expected to stay as written.
        EXPECT_EQ(saved.find(gone), std::string::npos) << gone;
    }
}

TEST(TrimAndSave, RowsAndColumnsAfterADeletionMoveUpAndLeft) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    // The fourth row has no r attribute and gets its number from its place after row 3, and its
    // cells carry no references either.
    writeWorkbook(
        input,
        {{"Data",
          sheetXml(
              "<dimension ref=\"A1:F6\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
              "<row r=\"3\" s=\"1\" customFormat=\"1\"><c r=\"B3\" s=\"1\"/>"
              "<c r=\"D3\" s=\"1\"/></row>"
              "<row s=\"1\" customFormat=\"1\"><c s=\"1\"/><c s=\"1\"/></row>"
              "<row r=\"6\"><c r=\"F6\" s=\"1\"/></row>"
              "</sheetData>")}});
    auto opened = openWorkbook(input);
    auto sheet = opened.book->worksheets()->item(1);
    // The row is deleted before the column, so F6 first moves to F5 and then to E5.
    sheet->cells(3, 1)->entireRow()->remove();     // row 3 goes; 4 -> 3, 6 -> 5
    sheet->cells(1, 3)->entireColumn()->remove();  // column C goes; F -> E
    const std::string output = dir.file("out.xlsx").toStdString();
    opened.book->saveAs(output);
    const std::string xml = partOf(output, "xl/worksheets/sheet1.xml");
    // B3 sat in the deleted row, and the row that now holds number 3 has unaddressed cells, so the
    // name must not appear at all.
    EXPECT_EQ(xml.find("B3"), std::string::npos);
    EXPECT_NE(xml.find("<row r=\"5\"><c r=\"E5\" s=\"1\"/></row>"), std::string::npos) << xml;
    // A row placed by order gets an explicit number once its place changed.
    EXPECT_NE(xml.find("<row s=\"1\" customFormat=\"1\" r=\"3\"><c s=\"1\"/><c s=\"1\"/></row>"),
              std::string::npos)
        << xml;
    // The dimension shrinks by one row and one column, from A1:F6 to A1:E5.
    EXPECT_NE(xml.find("<dimension ref=\"A1:E5\"/>"), std::string::npos) << xml;
}

TEST(TrimAndSave, UntouchedPartsKeepTheirCompressedBytesAndOrder) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsm").toStdString();
    // The extra parts are a binary project, a picture and a comments part, none of which the trim
    // should rewrite.
    writeWorkbook(input, {{"Data", bloatedSheet()}, {"Other", sheetXml("<sheetData/>")}},
                  {{"xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0 macros", 10)},
                   {"xl/media/image1.png", std::string(300, 'p')},
                   {"xl/comments1.xml", "<comments/>"}});
    const std::string output = trimAndSave(dir, input);
    const auto in = readZip(input);
    const auto out = readZip(output);
    // Same count and, below, same names in the same order: the save neither adds, drops nor
    // reorders entries.
    ASSERT_EQ(in.size(), out.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].first, out[i].first);
        if (in[i].first != "xl/worksheets/sheet1.xml") {
            // Compared as stored compressed bytes, not inflated content, so every untouched part
            // is expected to be copied without recompressing. The trimmed sheet is exempt.
            EXPECT_EQ(rawPart(input, in[i].first), rawPart(output, out[i].first)) << in[i].first;
        }
    }
}

TEST(TrimAndSave, AFailedSaveNamesTheTargetAndLeavesNothingBehind) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    writeWorkbook(input, {{"Data", bloatedSheet()}});
    auto opened = openWorkbook(input);
    // Trimming first makes the book differ from its file, so the failed and the later saves both
    // have changes to write.
    trimWorksheets(*opened.book);

    const std::string missingFolder = dir.file("no/such/folder/out.xlsx").toStdString();
    try {
        opened.book->saveAs(missingFolder);
        FAIL() << "saving into a missing folder must fail";
    } catch (const automation::Error& e) {
        // The error text must contain the full target path the caller asked for.
        EXPECT_NE(std::string(e.what()).find(missingFolder), std::string::npos) << e.what();
    }
    // An existing target is replaced only by a complete file.
    const std::string target = dir.file("out.xlsx").toStdString();
    // The earlier content at the target is a short text, not a package. Counting zip entries
    // afterwards proves the whole new workbook replaced it.
    dir.write("out.xlsx", "previous");
    // A private target stays private when replaced.
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    opened.book->saveAs(target);
    EXPECT_EQ(readZip(target).size(), readZip(input).size());
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Counting the folder's entries shows the failed save left no temporary file and created no
    // folders.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u) << "only the input and the output";
}

TEST(TrimAndSave, TablesAndExtensionRangesFollowTheDeletedRows) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    std::string rows;
    // Rows 1 to 3 hold values 1 to 3 in A to C. Rows 4 to 8 are styled empty cells, inside the
    // table up to its totals row 6 and outside it after.
    for (int r = 1; r <= 8; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (const char* c : {"A", "B", "C"}) {
            rows += std::string("<c r=\"") + c + std::to_string(r) + "\" s=\"1\"" +
                    (r <= 3 ? "><v>" + std::to_string(r) + "</v></c>" : "/>");
        }
        rows += "</row>";
    }
    // Two extension formatting ranges, one covering the whole block and one lying wholly in rows
    // that will be deleted, plus a sparkline placed at D7.
    const std::string ext =
        "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<x14:conditionalFormattings>"
        "<x14:conditionalFormatting "
        "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:cfRule type=\"dataBar\" "
        "id=\"{1}\"/><xm:sqref>A1:C8</xm:sqref></x14:conditionalFormatting>"
        "<x14:conditionalFormatting "
        "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:cfRule type=\"dataBar\" "
        "id=\"{2}\"/><xm:sqref>B7:C8</xm:sqref></x14:conditionalFormatting>"
        "</x14:conditionalFormattings></ext>"
        "<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:sparklineGroup><x14:sparklines><x14:sparkline><xm:f>Data!A1:C1</xm:f>"
        "<xm:sqref>D7</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>"
        "</x14:sparklineGroups></ext></extLst>";
    const std::string sheet =
        sheetXml("<dimension ref=\"A1:C8\"/><sheetData>" + rows + "</sheetData>" +
                 "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>" + ext);
    const std::string table =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><table "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"T\" "
        "displayName=\"T\" "
        "ref=\"A1:C6\" totalsRowCount=\"1\"><autoFilter ref=\"A1:C5\"/><tableColumns count=\"3\">"
        "<tableColumn id=\"1\" name=\"1\"/><tableColumn id=\"2\" name=\"2\"/><tableColumn id=\"3\" "
        "name=\"3\"/>"
        "</tableColumns></table>";
    // The relationship links the sheet's tablePart rId1 to the table part, so the table is reached
    // through the sheet.
    writeWorkbook(
        input, {{"Data", sheet}},
        {{"xl/worksheets/_rels/sheet1.xml.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
          "Target=\"../tables/table1.xml\"/></Relationships>"},
         {"xl/tables/table1.xml", table}});

    auto opened = openWorkbook(input);
    auto ws = opened.book->worksheets()->item(1);
    // The totals row (6) cannot go: the table would lose it.
    EXPECT_NO_THROW(ws->cells(4, 1)->entireRow()->remove());
    EXPECT_NO_THROW(ws->cells(4, 1)->entireRow()->remove());
    EXPECT_THROW(ws->cells(4, 1)->entireRow()->remove(), automation::Error);
    // After the shift by two, original rows 7 and 8 sit at 5 and 6, so two deletions at row 5
    // remove both.
    EXPECT_NO_THROW(ws->cells(5, 1)->entireRow()->remove());  // rows 7 and 8 lie outside the table
    EXPECT_NO_THROW(ws->cells(5, 1)->entireRow()->remove());
    // Four rows remain: three with values and the styled totals row.
    EXPECT_EQ(ws->usedRange()->rowCount(), 4);
    const std::string output = dir.file("out.xlsx").toStdString();
    opened.book->saveAs(output);

    const std::string savedTable = partOf(output, "xl/tables/table1.xml");
    // The table shrinks from A1:C6 to A1:C4 and its filter from A1:C5 to A1:C3, two rows each.
    EXPECT_NE(savedTable.find("ref=\"A1:C4\" totalsRowCount"), std::string::npos) << savedTable;
    EXPECT_NE(savedTable.find("<autoFilter ref=\"A1:C3\"/>"), std::string::npos) << savedTable;
    const std::string saved = partOf(output, "xl/worksheets/sheet1.xml");
    // The formatting over A1:C8 loses two rows to A1:C4. The rule over B7:C8 lay wholly in deleted
    // rows, so its id {2} must vanish.
    EXPECT_NE(saved.find("<xm:sqref>A1:C4</xm:sqref>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("{2}"), std::string::npos) << saved;
    // A sparkline is a chart: it keeps its address even in a deleted row.
    EXPECT_NE(saved.find("<xm:sqref>D7</xm:sqref></x14:sparkline>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<tableParts count=\"1\">"), std::string::npos);
}

TEST(TrimAndSave, ReadableMarkupOutsideTheUsualPlacesIsKeptAsWritten) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    // Column definitions after the cell data were not checked at open: numbers
    // there that are not numbers must not fail the save. A short comment at
    // the very end of the part is well-formed.
    std::string xml = bloatedSheet("<cols><col min=\"x\" max=\"2\"/></cols>") + "<!---->";
    writeWorkbook(input, {{"Data", xml}});
    const std::string saved = partOf(trimAndSave(dir, input), "xl/worksheets/sheet1.xml");
    EXPECT_NE(saved.find("<col min=\"x\" max=\"2\"/>"), std::string::npos) << saved;
    // 7 is the length of the empty comment, which must still end the saved part.
    EXPECT_EQ(saved.substr(saved.size() - 7), "<!---->");
    // The cell data is still trimmed even though the unchecked markup is copied through.
    EXPECT_NE(saved.find("<dimension ref=\"A1:E10\"/>"), std::string::npos);
}
