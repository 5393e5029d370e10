// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetScan.h"
#include "tests/support/SheetBuilder.h"

using engine::EngineError;
using engine::ErrorKind;
using engine::SheetExtent;
using engine::xlsb::RecordReader;
using namespace tess::test;

namespace {

engine::xlsb::SheetScan scan(const SheetBuilder& sheet) {
    RecordReader reader(sheet.bytes(), "xl/worksheets/sheet1.bin");
    return engine::xlsb::scanSheet(reader);
}

std::string damage(SheetBuilder sheet) {
    try {
        scan(sheet);
    } catch (const EngineError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::DamagedPart);
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

}  // namespace

// Content is what holds a value or formula; blank cells and row formatting
// only widen the used range. Short cells stand one right of the cell before.
TEST(XlsbSheetScan, TellsContentFromFormattingAndPlacesShortCells) {
    SheetBuilder sheet;
    sheet.begin().beginData();
    sheet.row(1).number(1).shortNumber().shortBlank();  // A1, B1 content; C1 blank
    sheet.row(2).blank(1).number(4);                    // D2 content
    sheet.row(3, 0x40);                                 // formatted, no cells
    sheet.row(4, 0x20).blank(6);                        // custom height, a blank F4
    sheet.row(5).blank(2);
    sheet.endData().end();
    const SheetExtent e = scan(sheet).extent;
    EXPECT_EQ(e.lastContentRow, 2);
    EXPECT_EQ(e.lastContentRowColumn, 4);
    EXPECT_EQ(e.lastContentColumn, 4);
    EXPECT_EQ(e.lastContentColumnRow, 2);
    ASSERT_EQ(e.runs.size(), 5u);
    EXPECT_EQ(e.runs[0].maxColumn, 3);  // the short blank at C1 counts for the used range
    EXPECT_TRUE(e.runs[2].formatted);
    EXPECT_EQ(e.runs[2].minColumn, 0);
    EXPECT_TRUE(e.runs[3].formatted);
    EXPECT_EQ(e.runs[3].maxColumn, 6);
    EXPECT_FALSE(e.runs[4].formatted);
}

// Shared and array formula ranges are content in every cell; records inside
// extension blocks are not cells; styled column definitions widen the column
// bounds; a protected sheet forbids deleting rows unless it allows it.
TEST(XlsbSheetScan, ReadsFormulaRangesColumnsAndProtection) {
    SheetBuilder sheet;
    sheet.begin().record(rt::BeginColInfos);
    sheet.record(rt::ColInfo, u32(7) + u32(9) + u32(2560) + u32(4) + std::string(2, '\0'));
    sheet.record(rt::ColInfo, u32(10) + u32(10) + u32(2560) + u32(0) + std::string(2, '\0'));
    sheet.record(rt::EndColInfos).beginData();
    sheet.row(1).number(1).record(rt::ShrFmla, tess::test::range({1, 1, 40, 3}) + "formula");
    sheet.record(rt::AcBegin).record(rt::CellRk, u32(500) + u32(0) + u32(0)).record(rt::AcEnd);
    sheet.endData();
    std::string protection = std::string(2, '\0') + u32(1);  // locked
    for (int i = 0; i < 15; ++i) {
        protection += u32(i == 8 ? 1 : 0);  // deleting columns allowed, rows not
    }
    sheet.record(rt::SheetProtection, protection).end();
    const SheetExtent e = scan(sheet).extent;
    EXPECT_EQ(e.lastContentRow, 40);
    EXPECT_EQ(e.lastContentColumn, 3);
    ASSERT_EQ(e.formattedColumns.size(), 1u);
    EXPECT_EQ(e.formattedColumns[0].min, 8);
    EXPECT_EQ(e.formattedColumns[0].max, 10);
    EXPECT_EQ(e.runs.back().maxColumn, 1);  // the cell in the extension block is not one
    EXPECT_TRUE(e.rowDeletionProtected);
    EXPECT_FALSE(e.columnDeletionProtected);
}

TEST(XlsbSheetScan, RefusesDamagedSheets) {
    SheetBuilder outOfOrder;
    outOfOrder.begin().beginData().row(5).row(3).endData().end();
    EXPECT_NE(damage(outOfOrder).find("rows out of order (row 3 after row 5)"), std::string::npos);

    SheetBuilder repeated;
    repeated.begin().beginData().row(2).row(2).endData().end();
    EXPECT_NE(damage(repeated).find("rows out of order"), std::string::npos);

    SheetBuilder cells;
    cells.begin().beginData().row(1).number(3).number(2).endData().end();
    EXPECT_NE(damage(cells).find("cells out of order in row 1"), std::string::npos);

    SheetBuilder orphan;
    orphan.begin().beginData().number(1).endData().end();
    EXPECT_NE(damage(orphan).find("before the first row"), std::string::npos);

    SheetBuilder beyond;
    beyond.begin().beginData().row(1).number(16385).endData().end();
    EXPECT_NE(damage(beyond).find("beyond column XFD"), std::string::npos);

    SheetBuilder past;
    past.begin().beginData().row(1048577).endData().end();
    EXPECT_NE(damage(past).find("beyond row 1048576"), std::string::npos);

    SheetBuilder unfinished;
    unfinished.begin().beginData().row(1);
    EXPECT_NE(damage(unfinished).find("ends inside its cell data"), std::string::npos);

    SheetBuilder notASheet;
    notASheet.record(rt::BeginBook).end();
    EXPECT_NE(damage(notASheet).find("not a worksheet"), std::string::npos);
}
