// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "engine/sheet/DeletedLines.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/TablePart.h"
#include "tests/support/SheetBuilder.h"

using engine::RangeRef;
using namespace tess::test;

namespace {

const std::string kNull = u32(0xFFFFFFFF);

// A table on A1:C50 with a header row, no totals, an autofilter and a sort.
std::string tablePart(const std::string& names = wide("Table1") + wide("Sales")) {
    std::string list = range({1, 1, 50, 3}) + u32(0) + u32(1) + u32(1) + u32(0) + u32(0);
    list += std::string(24, '\xff') + u32(0) + names;
    tess::test::SheetBuilder part;
    part.record(rt::BeginList, list).record(rt::BeginAFilter, range({1, 1, 50, 3}));
    part.record(rt::EndAFilter)
        .record(rt::BeginSortState, std::string(2, '\0') + range({2, 1, 50, 3}));
    part.record(531).record(344);
    return part.bytes();
}

}  // namespace

// The table's range, header and name are read for the deletion rules; its
// data rows below the content can go, and every range in the part follows.
TEST(XlsbTablePart, ReadsTheTableAndClipsItsRanges) {
    const std::string part = tablePart();
    const engine::TableExtent table = engine::xlsb::readTable(part, "xl/tables/table1.bin");
    EXPECT_EQ(table.name, "Sales");
    EXPECT_EQ(table.ref.row2, 50);
    EXPECT_EQ(table.headerRows, 1);
    EXPECT_EQ(table.totalsRows, 0);

    engine::DeletedLines rows;
    for (int r = 11; r <= 50; ++r) {
        rows.remove(r);
    }
    const std::string out = engine::xlsb::rewriteTable(part, "table", rows, engine::DeletedLines());
    engine::xlsb::RecordReader reader(out, "table");
    engine::xlsb::Record record;
    int ranges = 0;
    while (reader.next(record)) {
        const std::size_t at = record.type == rt::BeginSortState ? 2 : 0;
        if (record.type == rt::BeginList || record.type == rt::BeginAFilter ||
            record.type == rt::BeginSortState) {
            EXPECT_EQ(engine::xlsb::readRange(record.data, at).row2, 10) << record.type;
            ++ranges;
        }
    }
    EXPECT_EQ(ranges, 3);
    EXPECT_EQ(engine::xlsb::readTable(out, "table").name, "Sales");

    EXPECT_THROW(engine::xlsb::readTable(part.substr(0, 20), "t"), engine::EngineError);
}

// Both names are nullable: a null one is absent, never a text of 4 GiB.
TEST(XlsbTablePart, ReadsNullNames) {
    EXPECT_EQ(engine::xlsb::readTable(tablePart(kNull + wide("Sales") + kNull), "t").name, "Sales");
    EXPECT_EQ(engine::xlsb::readTable(tablePart(wide("Table1") + kNull), "t").name, "Table1");
    EXPECT_EQ(engine::xlsb::readTable(tablePart(kNull + kNull), "t").name, "");
}
