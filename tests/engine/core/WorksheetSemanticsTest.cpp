// SPDX-License-Identifier: Apache-2.0
// What the engine answers about a worksheet: content, used range, the last
// content cell, and which deletions it accepts.
#include <gtest/gtest.h>

#include "tests/engine/TestWorkbook.h"
#include "tests/support/TempDir.h"

using namespace enginetest;

namespace {

// Keeps the opened workbook alongside its first sheet for as long as the test uses the sheet.
struct Sheet {
    Opened opened;
    std::shared_ptr<automation::Worksheet> sheet;
};

Sheet openSheet(const tess::test::TempDir& dir, const std::string& body) {
    // Every call writes the same path, so a second call in one test replaces the file the first
    // one wrote.
    const std::string path = dir.file("book.xlsx").toStdString();
    writeWorkbook(path, {{"Data", sheetXml(body)}});
    Sheet s{openWorkbook(path), nullptr};
    s.sheet = s.opened.book->worksheets()->item(1);
    return s;
}

// Searches from A1 in the given order. The row of the xlByRows result and the column of the
// xlByColumns result give the last content row and column. It returns null when there is no
// content.
std::shared_ptr<automation::Range> findLast(automation::Worksheet& sheet, int order) {
    automation::FindArgs args;
    args.after = sheet.cells()->item(1);
    args.searchOrder = order;
    return sheet.cells()->find(args);
}

// Written as "row,column rowsxcolumns", for example "1,1 10x12".
std::string usedRangeText(automation::Worksheet& sheet) {
    auto u = sheet.usedRange();
    return std::to_string(u->row()) + "," + std::to_string(u->column()) + " " +
           std::to_string(u->rowCount()) + "x" + std::to_string(u->columnCount());
}

}  // namespace

TEST(WorksheetSemantics, EveryKindOfConstantAndFormulaCountsAsContentButAStyleDoesNot) {
    tess::test::TempDir dir;
    auto s = openSheet(
        dir,
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"B2\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"C3\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"4\"><c r=\"D4\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
        "<row r=\"5\"><c r=\"E5\"><f t=\"shared\" ref=\"E5:E6\" si=\"0\">A1</f><v>1</v></c></row>"
        "<row r=\"6\"><c r=\"E6\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
        // A formula whose result is empty text is still content.
        "<row r=\"7\"><c r=\"F7\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"K7\" s=\"1\"/></row>"
        // Every cell of an array formula's range shows it, stored or not.
        "<row r=\"8\"><c r=\"B8\"><f t=\"array\" ref=\"B8:G10\">ROW()</f><v>8</v></c></row>"
        "<row r=\"9\"><c r=\"A9\" s=\"1\"/><c r=\"L9\" s=\"1\"/></row>"
        "</sheetData>");
    auto byRows = findLast(*s.sheet, automation::xlByRows);
    auto byColumns = findLast(*s.sheet, automation::xlByColumns);
    ASSERT_TRUE(byRows && byColumns);
    // Row 10 and column 7 come from the array formula's range B8:G10, though only B8 is stored.
    EXPECT_EQ(byRows->row(), 10);
    EXPECT_EQ(byColumns->column(), 7);
    // The styled K7 and L9 stretch the used range to column 12, but not the last content cell.
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 10x12");

    // An inline string as the last content cell, with formatting beyond it.
    auto last = openSheet(dir,
                          "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                          "<row r=\"4\"><c r=\"D4\" t=\"inlineStr\"><is><t>x</t></is></c>"
                          "<c r=\"H4\" s=\"1\"/></row><row r=\"9\" s=\"1\" customFormat=\"1\"/>"
                          "</sheetData>");
    // The styled H4 and the formatted row 9 lie beyond D4 but are not content.
    EXPECT_EQ(findLast(*last.sheet, automation::xlByRows)->row(), 4);
    EXPECT_EQ(findLast(*last.sheet, automation::xlByColumns)->column(), 4);
}

TEST(WorksheetSemantics, FormattedRowsWidenOnlyRowsAndFormattedColumnsOnlyColumns) {
    tess::test::TempDir dir;
    auto s = openSheet(dir,
                       "<cols><col min=\"2\" max=\"3\" width=\"9\"/><col min=\"20\" max=\"20\" "
                       "style=\"1\"/></cols>"
                       "<sheetData>"
                       "<row r=\"3\"><c r=\"B3\"><v>1</v></c></row>"
                       "<row r=\"8\" spans=\"1:4\"/>"  // no formatting: not used
                       "<row r=\"12\" customHeight=\"1\" ht=\"30\"/>"
                       "<row r=\"15\" s=\"1\" customFormat=\"1\"/>"
                       // A format flag without a style formats nothing.
                       "<row r=\"20\" customFormat=\"1\"/>"
                       "</sheetData>");
    // Rows 3 to 15; columns from B (the cell) to T (the formatted column).
    EXPECT_EQ(usedRangeText(*s.sheet), "3,2 13x19");
    // Formatting widens the used range but never moves the last content cell from B3.
    EXPECT_EQ(findLast(*s.sheet, automation::xlByRows)->row(), 3);
}

TEST(WorksheetSemantics, AnEmptySheetHasNoLastCellAndAUsedRangeOfA1) {
    tess::test::TempDir dir;
    // The empty sheet shows that used range and last cell differ: there is no last cell, yet the
    // used range is A1.
    auto s = openSheet(dir, "<sheetData/>");
    EXPECT_EQ(findLast(*s.sheet, automation::xlByRows), nullptr);
    EXPECT_EQ(findLast(*s.sheet, automation::xlByColumns), nullptr);
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 1x1");
}

TEST(WorksheetSemantics, RowsAndCellsWithoutAnAddressArePlacedByOrder) {
    tess::test::TempDir dir;
    auto s = openSheet(dir,
                       "<sheetData><row><c><v>1</v></c><c><v>2</v></c></row>"
                       "<row><c/><c/><c><v>3</v></c><c s=\"1\"/></row></sheetData>");
    // An unaddressed row takes the next row number, and an unaddressed cell the next column. The
    // second row's value lands in C2 and its style in D2, giving 2 rows by 4 columns.
    EXPECT_EQ(findLast(*s.sheet, automation::xlByRows)->row(), 2);
    EXPECT_EQ(findLast(*s.sheet, automation::xlByColumns)->column(), 3);
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 2x4");
}

TEST(WorksheetSemantics, DeletionsAtOrBeforeTheLastContentAreRefusedAndChangeNothing) {
    tess::test::TempDir dir;
    auto s = openSheet(dir,
                       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"5\"><c r=\"C5\"><v>1</v></c><c r=\"F5\" s=\"1\"/></row>"
                       "<row r=\"9\"><c r=\"A9\" s=\"1\"/></row></sheetData>");
    try {
        // Content ends at C5, so row 5 is at the last content. The message must name both the row
        // and the sheet.
        s.sheet->cells(5, 1)->entireRow()->remove();
        FAIL() << "deleting a content row must fail";
    } catch (const automation::Error& e) {
        EXPECT_NE(std::string(e.what()).find("row 5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Data"), std::string::npos) << e.what();
    }
    // Column B is before column C, the last content column, so it is refused too.
    EXPECT_THROW(s.sheet->cells(1, 2)->entireColumn()->remove(), automation::Error);
    EXPECT_THROW(s.sheet->cells(9, 1)->remove(), automation::Error);  // a cell, not an entire row
    // Rows 1 to 9 and columns A to F, unchanged by the refused deletions.
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 9x6");

    // Row 6 and column D lie past C5, so both deletions are accepted.
    s.sheet->cells(6, 1)->entireRow()->remove();
    s.sheet->cells(1, 4)->entireColumn()->remove();
    // Row 9 moved up to 8, column F left to E.
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 8x5");
}

TEST(WorksheetSemantics, AProtectedSheetRefusesTheDeletionsItLocks) {
    tess::test::TempDir dir;
    auto s = openSheet(dir,
                       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"4\"><c r=\"D4\" s=\"1\"/></row></sheetData>"
                       "<sheetProtection sheet=\"1\" deleteColumns=\"0\"/>");
    try {
        // The protection element leaves row deletion locked, since only deleteColumns is set to 0.
        s.sheet->cells(2, 1)->entireRow()->remove();
        FAIL() << "a protected sheet must refuse to delete rows";
    } catch (const automation::Error& e) {
        EXPECT_NE(std::string(e.what()).find("protected"), std::string::npos) << e.what();
    }
    // Accepted: column deletion is unlocked, and B lies past A1, the only content.
    EXPECT_NO_THROW(s.sheet->cells(1, 2)->entireColumn()->remove());
    // Column D moved left to C, leaving rows 1 to 4 and columns A to C.
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 4x3");
}
