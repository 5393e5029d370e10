// SPDX-License-Identifier: Apache-2.0
// The workbook stream as read at open: what counts as content and as used,
// what refuses deletions, and the damage refused with a kind and a reason.
#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "engine/xls/SheetScan.h"
#include "engine/xls/StreamLayout.h"
#include "tests/support/BiffBuilder.h"

using namespace engine;
using namespace engine::xls;
using namespace tess::test;

namespace {

const std::string kWhere = "Workbook stream";

SheetScan scanFirst(const std::string& body, const std::string& globals = {}) {
    const std::string stream = workbookStream({{"S", body}}, globals);
    const StreamLayout layout = readLayout(stream, kWhere);
    return scanSheet(stream, layout.sheets.at(0), kWhere);
}

ErrorKind failure(const std::string& stream) {
    try {
        const StreamLayout layout = readLayout(stream, kWhere);
        for (const SheetEntry& sheet : layout.sheets) {
            scanSheet(stream, sheet, kWhere);
        }
    } catch (const EngineError& e) {
        EXPECT_FALSE(e.reason().empty());
        return e.kind();
    }
    ADD_FAILURE() << "opened";
    return ErrorKind::NotAWorkbook;
}

}  // namespace

TEST(XlsStream, SheetListGivesNamesTypesVisibilityAndSubstreams) {
    Sheet chart{"Chart 1", {}, 2, 0x0020};
    const std::string stream = workbookStream({{"One", number(0, 0)}, chart, {"Two", {}}});
    const StreamLayout layout = readLayout(stream, kWhere);
    ASSERT_EQ(layout.sheets.size(), 3u);
    EXPECT_EQ(layout.version, BiffVersion::Biff8);
    EXPECT_EQ(layout.sheets[0].name, "One");
    EXPECT_TRUE(layout.sheets[0].isWorksheetCandidate());
    EXPECT_FALSE(layout.sheets[1].isWorksheetCandidate());
    EXPECT_EQ(layout.sheets[2].end, stream.size());
    EXPECT_EQ(layout.sheets[1].end, layout.sheets[2].begin);
}

TEST(XlsStream, ContentAndUsedRangeComeFromTheCellsNotFromDimensions) {
    const SheetScan scan = scanFirst(
        record(0x0200, u32(0) + u32(60000) + u16(0) + u16(200) + u16(0)) +  // a lying DIMENSIONS
        rowRecord(1) + rowRecord(3, 0x0080) + rowRecord(7, 0x0020) + rowRecord(8, 0x0040) +
        number(1, 2) + blank(2, 9) + mulBlank(3, 4, 3) + mulRk(4, 1, 2) +
        // a formula whose result is empty text, at D6
        record(0x0006, u16(5) + u16(3) + u16(15) +
                           std::string("\x03\x00\x00\x00\x00\x00\xFF\xFF", 8) + u16(0) + u32(0) +
                           u16(0)) +
        colInfo(0, 3, 15) + colInfo(20, 25, 40));
    const SheetExtent& e = scan.extent;
    EXPECT_EQ(e.lastContentRow, 6);
    EXPECT_EQ(e.lastContentRowColumn, 4);
    EXPECT_EQ(e.lastContentColumn, 4);  // D6, not the MULBLANK's G4 nor the BLANK's J3
    EXPECT_EQ(e.lastContentColumnRow, 6);
    EXPECT_EQ(e.maxRows, 65536);
    EXPECT_EQ(e.maxColumns, 256);
    // Rows 2 to 6 have cells, row 4 is formatted as well, 8 is hidden, 9 tall;
    // row 2's ROW record carries nothing and adds nothing.
    ASSERT_FALSE(e.runs.empty());
    EXPECT_EQ(e.runs.front().first, 2);
    EXPECT_EQ(e.runs.back().last, 9);
    EXPECT_TRUE(e.runs.back().formatted);
    ASSERT_EQ(e.formattedColumns.size(), 1u);  // the default format does not count
    EXPECT_EQ(e.formattedColumns[0].min, 21);
    EXPECT_EQ(e.formattedColumns[0].max, 26);
}

TEST(XlsStream, ArrayAndSharedFormulaRangesAndChartValuesCountAsTheyShould) {
    const std::string embeddedChart =
        bof(0x0020) + number(900, 200) + eof();  // a chart's cached values are no cells
    const SheetScan scan = scanFirst(
        number(0, 0) + record(0x0221, refU(0, 11, 0, 6) + std::string(8, '\0')) + embeddedChart);
    EXPECT_EQ(scan.extent.lastContentRow, 12);
    EXPECT_EQ(scan.extent.lastContentColumn, 7);
    EXPECT_EQ(scan.extent.runs.size(), 1u);
}

TEST(XlsStream, ProtectionRefusesDeletionsUnlessTheSheetAllowsThem) {
    const std::string protect = record(0x0012, u16(1));
    auto feature = [](std::uint32_t allowed) {
        return record(0x0867, u16(0x0867) + std::string(10, '\0') + u16(2) + std::string(1, '\0') +
                                  u32(0xFFFFFFFF) + u32(allowed));
    };
    SheetScan scan = scanFirst(protect);
    EXPECT_TRUE(scan.extent.rowDeletionProtected);
    EXPECT_TRUE(scan.extent.columnDeletionProtected);
    scan = scanFirst(protect + feature(1u << 9));
    EXPECT_FALSE(scan.extent.rowDeletionProtected);
    EXPECT_TRUE(scan.extent.columnDeletionProtected);
    scan = scanFirst(record(0x0012, u16(0)) + feature(0));
    EXPECT_FALSE(scan.extent.rowDeletionProtected);
    EXPECT_TRUE(scanFirst(record(0x0081, u16(0x0010))).dialog);
}

TEST(XlsStream, DamageIsRefusedWithItsKind) {
    const std::string good = workbookStream({{"S", number(0, 0)}});
    EXPECT_EQ(failure(good.substr(0, good.size() - 2)), ErrorKind::DamagedPart);  // cut short
    EXPECT_EQ(failure(workbookStream({{"S", number(0, 0)}}, record(0x002F, u16(1) + u32(0)))),
              ErrorKind::PasswordProtected);
    EXPECT_EQ(failure(record(0x0409, u16(0) + u16(0x0100))), ErrorKind::UnsupportedFormat);
    EXPECT_EQ(failure(workbookStream({}, {}, 0x0400)), ErrorKind::UnsupportedFormat);
    EXPECT_EQ(failure({}), ErrorKind::DamagedPart);
    // BOF and EOF out of order: a sheet without its EOF, a BOF in the globals.
    EXPECT_EQ(failure(good.substr(0, good.size() - 4)), ErrorKind::DamagedPart);
    EXPECT_EQ(failure(workbookStream({}, bof(0x0010))), ErrorKind::DamagedPart);
    // A sheet position that does not point at a BOF.
    std::string moved = good;
    moved[moved.find("\x85\x00", 0, 2) + 4] += 4;
    EXPECT_EQ(failure(moved), ErrorKind::DamagedPart);
    // Counts and columns past their records or the sheet.
    std::string mulrk = mulRk(0, 2, 3);
    mulrk[mulrk.size() - 2] = 9;
    EXPECT_EQ(failure(workbookStream({{"S", mulrk}})), ErrorKind::DamagedPart);
    EXPECT_EQ(failure(workbookStream({{"S", number(0, 256)}})), ErrorKind::DamagedPart);
    EXPECT_EQ(failure(workbookStream({{"S", colInfo(10, 300, 16)}})), ErrorKind::DamagedPart);
    EXPECT_EQ(failure(workbookStream({{"S", record(0x0203, u16(1))}})), ErrorKind::DamagedPart);
    EXPECT_EQ(failure(workbookStream({{"S", std::string(40, '\0') + bof(0x20) + bof(0x20)}})),
              ErrorKind::DamagedPart);
}
