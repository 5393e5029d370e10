// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "engine/sheet/DeletedLines.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RangeList.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetScan.h"
#include "engine/xlsb/SheetWriter.h"
#include "tests/support/SheetBuilder.h"

using engine::DeletedLines;
using engine::RangeRef;
using engine::xlsb::readU32;
using engine::xlsb::Record;
using engine::xlsb::RecordReader;
using namespace tess::test;

namespace {

struct Rec {
    std::uint32_t type;
    std::string data;
};

DeletedLines lines(std::int64_t first, std::int64_t last) {
    DeletedLines deleted;
    for (std::int64_t n = first; n <= last; ++n) {
        deleted.remove(n);
    }
    return deleted;
}

std::vector<Rec> rewrite(const SheetBuilder& sheet, const DeletedLines& rows,
                         const DeletedLines& columns, const RangeRef& used) {
    RecordReader in(sheet.bytes(), "sheet");
    std::string out;
    engine::xlsb::rewriteSheet(
        in, [&](std::string_view bytes) { out.append(bytes); }, rows, columns, used);
    std::vector<Rec> records;
    RecordReader again(out, "rewritten");
    Record record;
    while (again.next(record)) {
        records.push_back({record.type, std::string(record.data)});
    }
    return records;
}

std::vector<Rec> ofType(const std::vector<Rec>& records, std::uint32_t type) {
    std::vector<Rec> found;
    for (const Rec& r : records) {
        if (r.type == type) {
            found.push_back(r);
        }
    }
    return found;
}

RangeRef rangeAt(const Rec& r, std::size_t at) {
    return engine::xlsb::readRange(r.data, at);
}

}  // namespace

// Rows below the content go with their cells and any block that follows
// them; a deleted column's cells go and the cells right of it move, a short
// cell whose place no longer follows from its neighbour becoming a full one.
TEST(XlsbSheetWriter, DropsAndRenumbersRowsAndCells) {
    SheetBuilder sheet;
    sheet.begin().beginData();
    sheet.row(1).number(1).blank(3).shortBlank();  // A1, C1, D1
    sheet.row(2).number(1).record(rt::AcBegin).record(1024, "x").record(rt::AcEnd);
    sheet.row(3, 0x40).blank(2).record(rt::AcBegin).record(1024, "y").record(rt::AcEnd);
    sheet.row(4, 0x40).blank(1);
    sheet.endData().end();
    // Row 3 and column C go: row 4 becomes row 3, D1 becomes C1.
    const auto out = rewrite(sheet, lines(3, 3), lines(3, 3), RangeRef{1, 1, 3, 3});
    const auto rows = ofType(out, rt::RowHdr);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(readU32(rows[2].data, 0, "row"), 2u);  // 0-based: row 3
    EXPECT_EQ(readU32(rows[0].data, 13, "spans"), 1u);
    EXPECT_EQ(readU32(rows[0].data, 21, "span end"), 14u);  // A:P less one column
    EXPECT_EQ(ofType(out, 1024).size(), 1u);                // row 3's block went with it
    const auto blanks = ofType(out, rt::CellBlank);
    ASSERT_EQ(blanks.size(), 2u);
    EXPECT_EQ(readU32(blanks[0].data, 0, "column"), 2u);  // the short D1, now a full C1
    EXPECT_EQ(ofType(out, rt::ShortBlank).size(), 0u);
    const auto dim = ofType(out, rt::WsDim);
    ASSERT_EQ(dim.size(), 1u);
    EXPECT_EQ(rangeAt(dim[0], 0).row2, 3);
}

// Containers keep their surviving children with counts that match and go
// when none is left; a validation's value list goes with its validation.
TEST(XlsbSheetWriter, ClipsRangesAndKeepsCountsTrue) {
    SheetBuilder sheet;
    sheet.begin();
    sheet.record(rt::Sel,
                 u32(3) + u32(20) + u32(0) + u32(1) + ranges({{1, 1, 2, 2}, {30, 1, 30, 1}}));
    sheet.record(rt::Pane, std::string(16, '\0') + u32(25) + u32(0) + u32(0) + "\1");
    sheet.record(rt::BeginColInfos);
    sheet.record(rt::ColInfo, u32(0) + u32(20) + u32(2560) + u32(1) + std::string(2, '\0'));
    sheet.record(rt::ColInfo, u32(25) + u32(30) + u32(2560) + u32(1) + std::string(2, '\0'));
    sheet.record(rt::EndColInfos);
    sheet.beginData().row(1).number(1).endData();
    sheet.record(rt::BeginMergeCells, u32(2));
    sheet.record(rt::MergeCell, range({1, 1, 2, 2})).record(rt::MergeCell, range({10, 1, 12, 1}));
    sheet.record(rt::EndMergeCells);
    sheet.record(rt::BeginAFilter, range({1, 1, 30, 8}));
    sheet.record(rt::BeginFilterColumn, u32(2) + std::string(2, '\0')).record(rt::EndFilterColumn);
    sheet.record(rt::BeginFilterColumn, u32(6) + std::string(2, '\0')).record(rt::EndFilterColumn);
    sheet.record(rt::EndAFilter);
    sheet.record(rt::BeginConditionalFormatting, u32(1) + u32(0) + ranges({{20, 1, 30, 5}}));
    sheet.record(463, "rule").record(464).record(rt::EndConditionalFormatting);
    sheet.record(rt::BeginDVals, std::string(14, '\0') + u32(2));
    sheet.record(rt::DValList, "list1").record(rt::DVal, u32(0) + ranges({{15, 1, 20, 1}}) + "f");
    sheet.record(rt::DValList, "list2").record(rt::DVal, u32(0) + ranges({{1, 1, 20, 1}}) + "f");
    sheet.record(rt::EndDVals);
    sheet.record(rt::BeginRwBrk, u32(2) + u32(2));
    sheet.record(rt::Brk, u32(5) + u32(0) + u32(16383) + u32(1) + u32(0));
    sheet.record(rt::Brk, u32(25) + u32(0) + u32(16383) + u32(1) + u32(0));
    sheet.record(rt::EndRwBrk);
    sheet.record(rt::BeginColBrk, u32(1) + u32(1));
    sheet.record(rt::Brk, u32(4) + u32(0) + u32(1048575) + u32(1) + u32(0));
    sheet.record(rt::EndColBrk);
    sheet.record(4321, "unknown, kept").end();

    // Rows 11 to 30 and columns C to E go.
    const auto out = rewrite(sheet, lines(11, 30), lines(3, 5), RangeRef{1, 1, 10, 3});

    const auto sel = ofType(out, rt::Sel);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(readU32(sel[0].data, 4, "active row"), 9u);  // row 21 clamps to row 10
    EXPECT_EQ(readU32(sel[0].data, 12, "active range"), 0u);
    const auto selRanges = engine::xlsb::readRangeList(sel[0].data, 16);
    ASSERT_TRUE(selRanges);
    ASSERT_EQ(selRanges->ranges.size(), 1u);

    EXPECT_EQ(readU32(ofType(out, rt::Pane)[0].data, 16, "top row"), 9u);

    const auto cols = ofType(out, rt::ColInfo);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(readU32(cols[0].data, 4, "last"), 17u);  // A:U less three columns
    EXPECT_EQ(readU32(cols[1].data, 0, "first"), 22u);

    EXPECT_EQ(ofType(out, rt::MergeCell).size(), 1u);  // A10:A12 became one cell
    EXPECT_EQ(readU32(ofType(out, rt::BeginMergeCells)[0].data, 0, "count"), 1u);

    EXPECT_EQ(rangeAt(ofType(out, rt::BeginAFilter)[0], 0).column2, 5);
    const auto filters = ofType(out, rt::BeginFilterColumn);
    ASSERT_EQ(filters.size(), 1u);  // C went; G became D: id 3
    EXPECT_EQ(readU32(filters[0].data, 0, "id"), 3u);

    EXPECT_TRUE(ofType(out, rt::BeginConditionalFormatting).empty());
    EXPECT_TRUE(ofType(out, 463).empty());

    EXPECT_EQ(ofType(out, rt::DVal).size(), 1u);
    const auto lists = ofType(out, rt::DValList);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].data, "list2");
    EXPECT_EQ(readU32(ofType(out, rt::BeginDVals)[0].data, 14, "count"), 1u);

    const auto breaks = ofType(out, rt::Brk);
    ASSERT_EQ(breaks.size(), 1u);  // the break after row 25 went; the one after column D too
    EXPECT_EQ(readU32(ofType(out, rt::BeginRwBrk)[0].data, 0, "count"), 1u);
    EXPECT_EQ(readU32(ofType(out, rt::BeginRwBrk)[0].data, 4, "manual"), 1u);
    EXPECT_TRUE(ofType(out, rt::BeginColBrk).empty());

    ASSERT_EQ(ofType(out, 4321).size(), 1u);
    EXPECT_EQ(ofType(out, 4321)[0].data, "unknown, kept");
}

// A sheet read back after its rewriting shows the trimmed extent, and
// stopping at the first of the trailing deleted rows (taking the records
// after the cell data from the scan) writes the very same bytes.
TEST(XlsbSheetWriter, RewrittenSheetScansAsTrimmedAndTheShortcutChangesNothing) {
    SheetBuilder sheet;
    sheet.begin().beginData();
    sheet.row(1).number(1).number(2).blank(9);
    for (int r = 2; r <= 500; ++r) {
        sheet.row(r, 0x40).blank(1).blank(9);
    }
    sheet.record(rt::EndSheetData, std::string(1, '\0'));  // data of its own: kept as stored
    sheet.record(rt::BeginMergeCells, u32(1)).record(rt::MergeCell, range({1, 1, 3, 2}));
    sheet.record(rt::EndMergeCells).record(4321, "kept").end();
    const DeletedLines rows = lines(2, 500), columns = lines(3, 9);
    RecordReader first(sheet.bytes(), "sheet");
    const auto scan = engine::xlsb::scanSheet(first);
    EXPECT_EQ(scan.lastRowRecord, 500);

    std::string whole, shortcut;
    const engine::xlsb::SheetTail tail{scan.tail, scan.lastRowRecord};
    for (auto* out : {&whole, &shortcut}) {
        RecordReader in(sheet.bytes(), "sheet");
        engine::xlsb::rewriteSheet(
            in, [&](std::string_view bytes) { out->append(bytes); }, rows, columns,
            RangeRef{1, 1, 1, 2}, out == &shortcut ? &tail : nullptr);
    }
    EXPECT_EQ(shortcut, whole);
    RecordReader again(whole, "rewritten");
    const auto e = engine::xlsb::scanSheet(again).extent;
    ASSERT_EQ(e.runs.size(), 1u);
    EXPECT_EQ(e.runs[0].last, 1);
    EXPECT_EQ(e.runs[0].maxColumn, 2);
}

// Found by fuzzing: a part that reads cleanly must stay readable once
// rewritten, also when a block in it never closes or it opens its cell data
// twice.
TEST(XlsbSheetWriter, DamagedBlocksNeverSwallowTheCellData) {
    SheetBuilder unclosed;
    unclosed.begin();
    unclosed.record(rt::BeginConditionalFormatting, u32(1) + u32(0) + ranges({{5, 1, 9, 1}}));
    unclosed.record(rt::BeginColInfos);  // neither block ever ends
    unclosed.beginData().row(1).number(1).row(5, 0x40).endData().end();

    SheetBuilder twice;
    twice.begin().beginData().row(1).number(1).endData();
    twice.beginData().record(rt::RowHdr).end();  // a second, damaged cell data

    for (const SheetBuilder* sheet : {&unclosed, &twice}) {
        RecordReader in(sheet->bytes(), "sheet");
        std::string out;
        engine::xlsb::rewriteSheet(
            in, [&](std::string_view bytes) { out.append(bytes); }, lines(2, 5), lines(2, 2),
            RangeRef{1, 1, 1, 1});
        RecordReader again(out, "rewritten");
        const auto e = engine::xlsb::scanSheet(again).extent;
        ASSERT_EQ(e.runs.size(), 1u);
        EXPECT_EQ(e.lastContentRow, 1);
    }
}
