// SPDX-License-Identifier: Apache-2.0
// The numbers a binary worksheet names formats and strings by, on sheets
// built record by record: every kind of cell, rows, columns, and records of
// future-record blocks, which are numbered on their own.
#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetReferences.h"
#include "tests/support/SheetBuilder.h"

namespace {

using engine::SheetReferences;
using namespace tess::test;

engine::xlsb::ByteSource source(const std::string& bytes) {
    auto at = std::make_shared<std::size_t>(0);
    return [bytes, at](char* buffer, std::size_t n) {
        const std::size_t count = std::min(n, bytes.size() - *at);
        std::copy_n(bytes.data() + *at, count, buffer);
        *at += count;
        return count;
    };
}

// A row formatted with format `format` (flag 0x40 set when `flagged`).
std::string row(std::uint32_t number, std::uint32_t format, bool flagged) {
    std::string data = u32(number) + u32(format) + std::string("\x2c\x01\x00", 3);
    data += static_cast<char>(flagged ? 0x40 : 0);
    return data + '\0' + u32(0);
}

std::string column(std::uint32_t format) {
    return u32(2) + u32(4) + u32(2000) + u32(format) + std::string(2, '\0');
}

// Cells of every shape: a full blank (style 1, flags in the high byte), a
// short blank (2), a full shared string (3, entry 4), a short one (5, entry
// 6), a row (7), a column (8), and in a future block a "cell" naming 99.
std::string sheet(std::uint32_t rowFormat = 7, bool rowFlagged = true) {
    SheetBuilder b;
    b.begin()
        .record(rt::BeginColInfos)
        .record(rt::ColInfo, column(8))
        .record(rt::EndColInfos)
        .beginData()
        .record(rt::RowHdr, row(0, rowFormat, rowFlagged))
        .record(rt::CellBlank, u32(0) + u32(0x01000001))
        .record(rt::ShortBlank, u32(2))
        .record(rt::CellIsst, u32(2) + u32(3) + u32(4))
        .record(rt::ShortIsst, u32(5) + u32(6))
        .endData()
        .record(rt::FrtBegin, u32(0x0e02))
        .record(rt::CellBlank, u32(0) + u32(99) + std::string(1, '\0'))
        .record(rt::FrtEnd)
        .end();
    return b.bytes();
}

SheetReferences read(const std::string& bytes, std::size_t formats = 10) {
    SheetReferences use;
    use.formats.assign(formats, false);
    use.strings.assign(10, false);
    engine::xlsb::readSheetReferences(source(bytes), "sheet", use);
    return use;
}

TEST(XlsbSheetReferences, ReadsEveryCellRowAndColumnButNotFutureRecords) {
    const SheetReferences use = read(sheet());
    EXPECT_EQ(use.formatsNotUnderstood, "");
    EXPECT_EQ(use.stringsNotUnderstood, "");
    const std::vector<bool> formats = {false, true,  true, true, false,
                                       true,  false, true, true, false};
    EXPECT_EQ(use.formats, formats);
    const std::vector<bool> strings = {false, false, false, false, true,
                                       false, true,  false, false, false};
    EXPECT_EQ(use.strings, strings);
    EXPECT_EQ(use.stringReferences, 2u);
}

TEST(XlsbSheetReferences, NumbersPastTheTablesAreNotUnderstoodSaveAStaleRowFormat) {
    EXPECT_NE(read(sheet(), 8).formatsNotUnderstood, "");  // the column's 8
    EXPECT_NE(read(sheet(50, true)).formatsNotUnderstood, "");
    EXPECT_EQ(read(sheet(50, false)).formatsNotUnderstood, "");
}

TEST(XlsbSheetReferences, RenumbersInPlaceKeepingFlagsSizesAndFutureRecords) {
    const std::string before = sheet();
    std::vector<std::int64_t> formats(10), strings(10);
    for (std::size_t i = 0; i < 10; ++i) {
        formats[i] = std::int64_t(i) + 10;
        strings[i] = std::int64_t(i) + 20;
    }
    std::string after;
    engine::xlsb::writeRenumberedSheet(source(before), "sheet", &formats, &strings,
                                       [&](std::string_view bytes) { after += bytes; });
    ASSERT_EQ(after.size(), before.size());
    SheetReferences use;
    use.formats.assign(30, false);
    use.strings.assign(30, false);
    engine::xlsb::readSheetReferences(source(after), "sheet", use);
    for (std::size_t i : {11, 12, 13, 15, 17, 18}) {
        EXPECT_TRUE(use.formats[i]) << i;
    }
    EXPECT_TRUE(use.strings[24]);
    EXPECT_TRUE(use.strings[26]);
    // The full blank's flags stay in its high byte; the future block is as it was.
    EXPECT_NE(after.find(u32(0) + u32(0x0100000B)), std::string::npos);
    EXPECT_EQ(after.substr(after.size() - 20), before.substr(before.size() - 20));

    std::string unchanged;
    engine::xlsb::writeRenumberedSheet(source(before), "sheet", nullptr, nullptr,
                                       [&](std::string_view bytes) { unchanged += bytes; });
    EXPECT_EQ(unchanged, before);
}

TEST(XlsbSheetReferences, ARecordTooShortForItsNumberIsDamage) {
    SheetBuilder b;
    b.begin().beginData().record(rt::CellIsst, u32(0) + u32(0)).endData().end();
    EXPECT_THROW(read(b.bytes()), engine::EngineError);
}

}  // namespace
