// SPDX-License-Identifier: Apache-2.0
// Saving a trimmed workbook stream: records on deleted lines go, the rest are
// renumbered or clipped, positions (INDEX, DBCELL, the sheet list) point at
// what they name, and everything else is copied byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/EngineError.h"
#include "engine/xls/Bytes.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/StreamLayout.h"
#include "fuzz/XlsStreamTrim.h"
#include "tests/support/BiffBuilder.h"
#include "tests/support/BiffRecords.h"

using namespace engine;
using namespace engine::xls;
using namespace tess::test;

namespace {

const std::string kWhere = "Workbook stream";

// Trims every worksheet as the program does and saves the stream.
std::string trim(const std::string& stream) {
    return xlsfuzz::trimStream(stream);
}

// The records of the first sheet substream, from its BOF to its EOF.
std::vector<BiffRecord> sheetRecords(const std::string& stream, std::size_t sheet = 0) {
    const StreamLayout layout = readLayout(stream, kWhere);
    return biffRecords(stream.substr(0, layout.sheets.at(sheet).end), layout.sheets[sheet].begin);
}

}  // namespace

TEST(XlsRewrite, CellsAndRowsPastTheContentGoAndSplitRunsAreCut) {
    // Content to C3 (the MULRK), formatted blanks to J40.
    std::string body;
    for (std::uint16_t r = 0; r < 40; ++r) {
        body += rowRecord(r, 0x0080, 20);
    }
    body += mulRk(2, 0, 3) + mulBlank(1, 1, 9) + blank(0, 3) + blank(39, 9) + mulRk(0, 1, 1);
    const std::string out = trim(workbookStream({{"S", body}}));
    const auto all = sheetRecords(out);
    EXPECT_EQ(ofType(all, 0x0208).size(), 3u);  // ROW records of rows 1 to 3
    const auto blanks = ofType(all, 0x0201);
    const auto mulBlanks = ofType(all, 0x00BE);
    ASSERT_EQ(mulBlanks.size(), 1u);  // B2:J2 cut to B2:C2
    EXPECT_EQ(get16(mulBlanks[0].data, 2), 1);
    EXPECT_EQ(get16(mulBlanks[0].data, mulBlanks[0].data.size() - 2), 2);
    ASSERT_EQ(blanks.size(), 0u);               // D1 and J40 are gone
    EXPECT_EQ(ofType(all, 0x00BD).size(), 2u);  // the content run, kept as it was
}

TEST(XlsRewrite, IndexDbCellAndSheetPositionsPointAtWhatTheyName) {
    std::string first = record(0x020B, u32(0) + u32(0) + u32(70) + u32(0) + u32(0) + u32(0));
    first += record(0x0055, u16(8));
    for (std::uint16_t block = 0; block < 3; ++block) {
        for (std::uint16_t r = block * 32; r < block * 32 + 32; ++r) {
            first += rowRecord(r, 0x0080, 20);
        }
        if (block == 0) {
            first += number(0, 0) + number(1, 1) + blank(5, 7);
        }
        first += record(0x00D7, u32(0) + u16(0));
    }
    const std::string unknown = record(0x0999, "keep me") + record(0x003C, "and me");
    const std::string second = record(0x020B, u32(0) + u32(0) + u32(2) + u32(9000) + u32(9100)) +
                               rowRecord(0) + number(0, 0) + unknown;
    const std::string in = workbookStream({{"A", first}, {"B", second}});
    const std::string out = trim(in);
    ASSERT_LT(out.size(), in.size());
    const StreamLayout layout = readLayout(out, kWhere);

    const auto all = sheetRecords(out, 0);
    const auto index = ofType(all, 0x020B);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(get32(index[0].data, 4), 0u);
    EXPECT_EQ(get32(index[0].data, 8), 2u);
    ASSERT_EQ(index[0].data.size(), 20u);  // one block left
    const std::uint32_t defColWidth = get32(index[0].data, 12);
    const std::uint32_t dbCell = get32(index[0].data, 16);
    EXPECT_EQ(get16(out, defColWidth), 0x0055);
    ASSERT_EQ(get16(out, dbCell), 0x00D7);
    // The DBCELL finds the block's first ROW and each row's first cell.
    const std::string dbData = out.substr(dbCell + 4, get16(out, dbCell + 2));
    const std::size_t firstRow = dbCell - get32(dbData, 0);
    ASSERT_EQ(get16(out, firstRow), 0x0208);
    EXPECT_EQ(get16(out, firstRow + 4), 0);
    ASSERT_EQ(dbData.size(), 4u + 2 * 2);  // rows 1 and 2 are all that is left
    const std::size_t firstCell = firstRow + 20 + get16(dbData, 4);
    EXPECT_EQ(get16(out, firstCell), 0x0203);
    EXPECT_EQ(get16(out, firstCell + get16(dbData, 6) + 4), 1);  // row 2's cell

    // The second sheet moved: the sheet list and its INDEX follow it, and
    // its records are otherwise the same bytes.
    const SheetEntry& b = layout.sheets.at(1);
    EXPECT_EQ(get16(out, b.begin), 0x0809);
    const StreamLayout before = readLayout(in, kWhere);
    const std::string movedSecond = out.substr(b.begin, b.end - b.begin);
    const std::string oldSecond =
        in.substr(before.sheets[1].begin, before.sheets[1].end - before.sheets[1].begin);
    EXPECT_NE(movedSecond.find(unknown), std::string::npos);
    const std::uint32_t shrunk = static_cast<std::uint32_t>(before.sheets[1].begin - b.begin);
    EXPECT_EQ(get32(movedSecond, 24 + 12), 9000 - shrunk);
    EXPECT_EQ(get32(movedSecond, 24 + 16), 9100 - shrunk);
    EXPECT_EQ(movedSecond.substr(44), oldSecond.substr(44));
    // The globals change in the sheet positions only.
    std::string globals = in.substr(0, before.globalsEnd);
    for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
        putU32(globals, layout.sheets[i].positionField,
               static_cast<std::uint32_t>(layout.sheets[i].begin));
    }
    EXPECT_EQ(out.substr(0, layout.globalsEnd), globals);
}

TEST(XlsRewrite, RangesAreClippedAndWhatIsLeftWithoutARangeGoes) {
    std::string body;
    for (std::uint16_t r = 0; r < 30; ++r) {
        body += rowRecord(r, 0x0080, 20);
    }
    body += number(4, 3) + colInfo(0, 255, 20);
    // Merges: A1:B2 stays, D5:H9 becomes D5, gone; C20:D21 gone.
    body += record(0x00E5, u16(3) + ref8(0, 1, 0, 1) + ref8(4, 8, 3, 7) + ref8(19, 20, 2, 3));
    // Conditional formats: one inside the content, one wholly past it with its CF.
    body += record(0x01B0, u16(1) + u16(1) + ref8(0, 9, 0, 9) + u16(1) + ref8(0, 9, 0, 9));
    body += record(0x01B1, "cf one");
    body += record(0x01B0, u16(1) + u16(2) + ref8(20, 25, 0, 1) + u16(1) + ref8(20, 25, 0, 1));
    body += record(0x01B1, "cf two");
    // Validation: DVAL counting two DVs, one of which is past the content.
    const std::string texts = std::string("\x01\x00\x00x", 4);
    const std::string dvHead =
        u32(0) + texts + texts + texts + texts + u16(0) + u16(0) + u16(0) + u16(0);
    body += record(0x01B2, u16(0) + u32(0) + u32(0) + u32(0xFFFFFFFF) + u32(2));
    body += record(0x01BE, dvHead + u16(1) + ref8(2, 20, 1, 1));
    body += record(0x01BE, dvHead + u16(1) + ref8(22, 24, 1, 1));
    // Selection of E25 with ranges past the content; a pane scrolled there.
    body += record(0x001D, std::string(1, '\x03') + u16(24) + u16(4) + u16(1) + u16(2) +
                               refU(0, 0, 0, 0) + refU(24, 24, 4, 4));
    body += record(0x0041, u16(0) + u16(0) + u16(26) + u16(9) + u16(0));
    // Page breaks after row 3 and 20, after column 2 and 9.
    body += record(0x001B, u16(2) + u16(3) + u16(0) + u16(255) + u16(20) + u16(0) + u16(255));
    body += record(0x001A, u16(2) + u16(2) + u16(0) + u16(65535) + u16(9) + u16(0) + u16(65535));
    body += record(0x0200, u32(0) + u32(30) + u16(0) + u16(256) + u16(0));
    // A protected range feature over A1:B3 and A21:B23.
    const std::string featureHead =
        u16(0x0868) + std::string(10, '\0') + u16(2) + std::string(1, '\0') + u32(0);
    body += record(0x0868, featureHead + u16(2) + u32(0) + u16(0) + ref8(0, 2, 0, 1) +
                               ref8(20, 22, 0, 1) + "data");

    const auto all = sheetRecords(trim(workbookStream({{"S", body}})));
    const auto merges = ofType(all, 0x00E5);
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_EQ(merges[0].data, u16(1) + ref8(0, 1, 0, 1));
    const auto formats = ofType(all, 0x01B0);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].data, u16(1) + u16(1) + ref8(0, 4, 0, 3) + u16(1) + ref8(0, 4, 0, 3));
    ASSERT_EQ(ofType(all, 0x01B1).size(), 1u);
    EXPECT_EQ(ofType(all, 0x01B1)[0].data, "cf one");
    EXPECT_EQ(get32(ofType(all, 0x01B2).at(0).data, 14), 1u);
    ASSERT_EQ(ofType(all, 0x01BE).size(), 1u);
    EXPECT_EQ(ofType(all, 0x01BE)[0].data, dvHead + u16(1) + ref8(2, 4, 1, 1));
    const auto selection = ofType(all, 0x001D).at(0).data;
    EXPECT_EQ(selection,
              std::string(1, '\x03') + u16(4) + u16(3) + u16(0) + u16(1) + refU(0, 0, 0, 0));
    EXPECT_EQ(ofType(all, 0x0041).at(0).data, u16(0) + u16(0) + u16(4) + u16(3) + u16(0));
    EXPECT_EQ(ofType(all, 0x001B).at(0).data, u16(1) + u16(3) + u16(0) + u16(255));
    EXPECT_EQ(ofType(all, 0x001A).at(0).data, u16(1) + u16(2) + u16(0) + u16(65535));
    EXPECT_EQ(ofType(all, 0x007D).at(0).data.substr(0, 4), u16(0) + u16(3));
    EXPECT_EQ(ofType(all, 0x0200).at(0).data, u32(0) + u32(5) + u16(0) + u16(4) + u16(0));
    EXPECT_EQ(ofType(all, 0x0868).at(0).data,
              featureHead + u16(1) + u32(0) + u16(0) + ref8(0, 2, 0, 1) + "data");
}

TEST(XlsRewrite, Excel5StreamsKeepTheirShorterFields) {
    std::string body = record(0x020B, u32(0) + u16(0) + u16(41) + u32(0) + u32(0) + u32(0));
    for (std::uint16_t r = 0; r < 41; ++r) {
        body += rowRecord(r, 0x0080, 20);
    }
    body += number(2, 2) + record(0x00D7, u32(0) + u16(0));
    body += record(0x0200, u16(0) + u16(41) + u16(0) + u16(3) + u16(0));
    body += record(0x001B, u16(2) + u16(2) + u16(30));
    const std::string in = workbookStream({{"Old", body}}, {}, 0x0500);
    ASSERT_EQ(readLayout(in, kWhere).version, BiffVersion::Biff5);
    const auto all = sheetRecords(trim(in));
    EXPECT_EQ(ofType(all, 0x0200).at(0).data, u16(0) + u16(3) + u16(2) + u16(3) + u16(0));
    EXPECT_EQ(ofType(all, 0x001B).at(0).data, u16(1) + u16(2));
    const auto index = ofType(all, 0x020B).at(0).data;
    ASSERT_EQ(index.size(), 12u + 4);
    EXPECT_EQ(index.substr(4, 4), u16(0) + u16(3));
    EXPECT_EQ(ofType(all, 0x0208).size(), 3u);
}

TEST(XlsRewrite, ManySmallSheetsCostWhatTheirRecordsCost) {
    // Each sheet touches two rows of 65,536: its scan and its rewrite must
    // not visit the others (a quadratic walk over 20,000 sheets would run
    // far past the test's time limit).
    std::vector<Sheet> sheets;
    for (int i = 0; i < 20000; ++i) {
        sheets.push_back({"S" + std::to_string(i), number(0, 0) + rowRecord(9, 0x0080, 20)});
    }
    const std::string in = workbookStream(sheets);
    const std::string out = trim(in);
    EXPECT_EQ(readLayout(out, kWhere).sheets.size(), 20000u);
    EXPECT_LT(out.size(), in.size());
}

TEST(XlsRewrite, AnUnchangedWorkbookIsWrittenByteForByte) {
    const std::string in = workbookStream(
        {{"A", number(0, 0) + record(0x0999, "x") + record(0x003C, "y")}, {"B", blank(3, 3)}});
    EXPECT_EQ(trim(in), in);
}

TEST(XlsRewrite, FuzzSeedsAndFindingsTrimOrAreRefusedCleanly) {
    int replayed = 0;
    for (const char* folder : {"fuzz/xls-corpus", "fuzz/xls-crashers"}) {
        const std::filesystem::path path = std::filesystem::path(TESS_SOURCE_DIR) / folder;
        if (!std::filesystem::exists(path)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string stream((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
            try {
                const std::string saved = trim(stream);
                EXPECT_EQ(trim(saved), saved) << "a trimmed stream trims to itself";
            } catch (const EngineError& e) {
                EXPECT_FALSE(e.reason().empty());
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}
