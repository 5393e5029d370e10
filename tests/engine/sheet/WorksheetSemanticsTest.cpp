// SPDX-License-Identifier: Apache-2.0
// What the engine answers about a worksheet: content, used range, the last
// content cell, and which deletions it accepts.
#include <gtest/gtest.h>

#include "engine/sheet/Worksheet.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

struct Sheet {
    Opened opened;
    std::shared_ptr<automation::Worksheet> sheet;
};

Sheet openSheet(const tess::test::TempDir& dir, const std::string& body) {
    const std::string path = dir.file("book.xlsx").toStdString();
    writeWorkbook(path, {{"Data", sheetXml(body)}});
    Sheet s{openWorkbook(path), nullptr};
    s.sheet = s.opened.book->worksheets()->item(1);
    return s;
}

std::shared_ptr<automation::Range> findLast(automation::Worksheet& sheet, int order) {
    automation::FindArgs args;
    args.after = sheet.cells()->item(1);
    args.searchOrder = order;
    return sheet.cells()->find(args);
}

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
    EXPECT_EQ(byRows->row(), 10);
    EXPECT_EQ(byColumns->column(), 7);
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 10x12");

    // An inline string as the last content cell, with formatting beyond it.
    auto last = openSheet(dir,
                          "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                          "<row r=\"4\"><c r=\"D4\" t=\"inlineStr\"><is><t>x</t></is></c>"
                          "<c r=\"H4\" s=\"1\"/></row><row r=\"9\" s=\"1\" customFormat=\"1\"/>"
                          "</sheetData>");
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
    EXPECT_EQ(findLast(*s.sheet, automation::xlByRows)->row(), 3);
}

TEST(WorksheetSemantics, AnEmptySheetHasNoLastCellAndAUsedRangeOfA1) {
    tess::test::TempDir dir;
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
        s.sheet->cells(5, 1)->entireRow()->remove();
        FAIL() << "deleting a content row must fail";
    } catch (const automation::Error& e) {
        EXPECT_NE(std::string(e.what()).find("row 5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Data"), std::string::npos) << e.what();
    }
    EXPECT_THROW(s.sheet->cells(1, 2)->entireColumn()->remove(), automation::Error);
    EXPECT_THROW(s.sheet->cells(9, 1)->remove(), automation::Error);  // a cell, not an entire row
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 9x6");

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
        s.sheet->cells(2, 1)->entireRow()->remove();
        FAIL() << "a protected sheet must refuse to delete rows";
    } catch (const automation::Error& e) {
        EXPECT_NE(std::string(e.what()).find("protected"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(s.sheet->cells(1, 2)->entireColumn()->remove());
    EXPECT_EQ(usedRangeText(*s.sheet), "1,1 4x3");
}

namespace {

// A sheet with content to row 3 and column C, formatted to row 200 and
// column Z, and tables below and right of the content.
engine::SheetExtent extentWithTables() {
    engine::SheetExtent e;
    e.runs = {{1, 200, 1, 26, true}};
    e.lastContentRow = 3;
    e.lastContentRowColumn = 3;
    e.lastContentColumn = 3;
    e.lastContentColumnRow = 3;
    // Header row 40, data rows 41 to 45; then one with a totals row.
    e.tables = {{"Low", {40, 2, 45, 2}, 1, 0}, {"Totals", {100, 10, 110, 12}, 1, 1}};
    return e;
}

template <class F>
std::string refusalOf(F&& f) {
    try {
        f();
    } catch (const automation::DeletionRefused& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// Deleting a run is deleting its first line that often: through tables it
// stops where a table refuses, with the lines before the refusal deleted,
// and refuses with the same words.
TEST(WorksheetSemantics, ARunDeletionStopsWhereATableRefusesAsOneByOneDoes) {
    for (const std::int64_t first : {4, 30, 42, 46, 101, 112}) {
        for (const std::int64_t count : {1, 3, 10, 60, 196}) {
            if (first + count - 1 > 200) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "rows from " << first << ", " << count);
            engine::Worksheet once("S", extentWithTables()), oneByOne("S", extentWithTables());
            const std::string refusedOnce = refusalOf([&] { once.deleteRows(first, count); });
            std::string refusedOneByOne;
            for (std::int64_t i = 0; i < count && refusedOneByOne.empty(); ++i) {
                refusedOneByOne = refusalOf([&] { oneByOne.deleteRow(first); });
            }
            EXPECT_EQ(refusedOnce, refusedOneByOne);
            EXPECT_EQ(once.deletedRows().count(), oneByOne.deletedRows().count());
            EXPECT_EQ(engine::rangeName(once.usedRange()), engine::rangeName(oneByOne.usedRange()));
        }
    }
    // The same by hand: up to a table's header; through its data rows to
    // the last one; past it to the next table's header; up to a table's column.
    const struct {
        bool rows;
        std::int64_t first, count, deleted;
        const char* refused;  // the words of the refusal, or nothing
    } expected[] = {{true, 4, 196, 36, "header, totals or last data row of table \"Low\""},
                    {true, 41, 10, 4, "header, totals or last data row of table \"Low\""},
                    {true, 46, 60, 54, "of table \"Totals\""},
                    {true, 112, 50, 50, ""},
                    {false, 4, 7, 6, "a column of table \"Totals\""}};
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << (e.rows ? "rows" : "columns") << " from " << e.first);
        engine::Worksheet sheet("S", extentWithTables());
        const std::string refused = refusalOf([&] {
            e.rows ? sheet.deleteRows(e.first, e.count) : sheet.deleteColumns(e.first, e.count);
        });
        EXPECT_EQ((e.rows ? sheet.deletedRows() : sheet.deletedColumns()).count(), e.deleted);
        EXPECT_EQ(refused.empty(), std::string(e.refused).empty()) << refused;
        EXPECT_NE(refused.find(e.refused), std::string::npos) << refused;
    }
    // Without tables a run reaches the sheet's end at most, however long;
    // past it there is nothing left to delete.
    engine::SheetExtent plain = extentWithTables();
    plain.tables.clear();
    plain.maxRows = 200;
    engine::Worksheet sheet("S", plain);
    sheet.deleteRows(150, 10);
    sheet.deleteRows(120, 1000);
    EXPECT_EQ(sheet.deletedRows().count(), 81);
    sheet.deleteRows(120, 5);
    EXPECT_EQ(sheet.deletedRows().count(), 81);
    EXPECT_EQ(sheet.deletedRows().toOriginal(119), 119);
    for (const std::int64_t first : {4, 9, 13, 20}) {
        SCOPED_TRACE(testing::Message() << "columns from " << first);
        engine::Worksheet once("S", extentWithTables()), oneByOne("S", extentWithTables());
        const std::string refusedOnce = refusalOf([&] { once.deleteColumns(first, 7); });
        std::string refusedOneByOne;
        for (int i = 0; i < 7 && refusedOneByOne.empty(); ++i) {
            refusedOneByOne = refusalOf([&] { oneByOne.deleteColumn(first); });
        }
        EXPECT_EQ(refusedOnce, refusedOneByOne);
        EXPECT_EQ(once.deletedColumns().count(), oneByOne.deletedColumns().count());
    }
}
