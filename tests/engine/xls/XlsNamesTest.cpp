// SPDX-License-Identifier: Apache-2.0
// What trimming a workbook stream does outside the cell data that a reader
// sees first: the built-in names printing and filtering use, and where the
// views and panes start.
#include <gtest/gtest.h>

#include "engine/xls/Bytes.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/StreamLayout.h"
#include "fuzz/XlsStreamTrim.h"
#include "tests/engine/xls/XlsTestSupport.h"
#include "tests/support/BiffBuilder.h"
#include "tests/support/BiffRecords.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace engine::xls;
using namespace tess::test;

namespace {

const std::string kWhere = "Workbook stream";

// Content at D5, formatting on rows 1 to 40 and every column: trimming keeps A1:D5.
std::string bloatedBody(const std::string& views = {}) {
    std::string body;
    for (std::uint16_t r = 0; r < 40; ++r) {
        body += rowRecord(r, 0x0080, 20);
    }
    return body + number(4, 3) + colInfo(0, 255, 20) + views;
}

// A NAME record: built-in names carry a one-character code for a name.
std::string name(std::uint16_t flags, const std::string& text, std::uint16_t sheet,
                 const std::string& formula) {
    return record(
        0x0018, u16(flags) + std::string(1, '\0') + std::string(1, static_cast<char>(text.size())) +
                    u16(static_cast<std::uint32_t>(formula.size())) + u16(0) + u16(sheet) +
                    std::string(4, '\0') + std::string(1, '\0') + text + formula);
}

std::string builtIn(char code, std::uint16_t sheet, const std::string& formula) {
    return name(0x0020, std::string(1, code), sheet, formula);
}

std::string formulaOf(const BiffRecord& name) {
    return name.data.substr(14 + 1 + static_cast<unsigned char>(name.data[3]), get16(name.data, 4));
}

}  // namespace

TEST(XlsNames, PrintAndFilterNamesAreClippedToTheKeptCellsAndOtherNamesStay) {
    // Sheets S and U are trimmed to A1:D5; T has nothing to trim.
    const std::string self = record(0x01AE, u16(3) + u16(0x0401));
    const std::string references = record(0x0017, u16(3) + u16(0) + u16(0) + u16(0) + u16(0) +
                                                      u16(1) + u16(1) + u16(0) + u16(2) + u16(2));
    const std::string paren = xlsArea3d(2, 0, 19, 0, 9) + "\x15";
    const std::vector<std::string> before{
        builtIn(0x06, 1, xlsArea3d(0, 0, 19, 0, 9)),   // print area past the content
        builtIn(0x0D, 1, xlsArea3d(0, 0, 19, 0, 5)),   // the filter keeps its columns
        builtIn(0x05, 1, xlsArea3d(0, 10, 12, 0, 1)),  // criteria wholly in deleted rows
        // extract ranges, one of them deleted: the union goes with it
        builtIn(0x03, 1, memFunc(xlsArea3d(0, 0, 1, 0, 1) + xlsArea3d(0, 20, 25, 0, 1) + "\x10")),
        builtIn(0x06, 2, xlsArea3d(1, 0, 19, 0, 9)),   // sheet T is not trimmed
        builtIn(0x07, 1, xlsArea3d(0, 0, 0, 0, 255)),  // print titles are no range to clip
        name(0, "Keep", 0, xlsArea3d(0, 0, 19, 0, 9)),
        builtIn(0x06, 3, paren),                         // a formula not understood
        builtIn(0x05, 3, xlsArea3d(2, 0, 65535, 2, 9)),  // whole columns keep their rows
        builtIn(0x03, 3, "\x3B" + u16(2) + u16(0) + u16(19) + u16(0xC000) + u16(0xC009)),
    };
    const std::vector<std::string> after{
        xlsArea3d(0, 0, 4, 0, 3),
        xlsArea3d(0, 0, 4, 0, 5),
        xlsArea3d(0, 0, 4, 0, 3),
        memFunc(xlsArea3d(0, 0, 1, 0, 1)),
        xlsArea3d(1, 0, 19, 0, 9),
        xlsArea3d(0, 0, 0, 0, 255),
        xlsArea3d(0, 0, 19, 0, 9),
        paren,
        xlsArea3d(2, 0, 65535, 2, 3),
        "\x3B" + u16(2) + u16(0) + u16(19) + u16(0xC000) + u16(0xC009),  // relative
    };
    std::string names;
    for (const auto& n : before) {
        names += n;
    }
    // Shared strings after the names, with their index pointing at them.
    const std::string strings =
        record(0x00FC, u32(1) + u32(1) + u16(1) + std::string(1, '\0') + "a");
    const std::string stringIndex = record(0x00FF, u16(8) + u32(0) + u16(12) + u16(0));
    std::string in =
        workbookStream({{"S", bloatedBody()}, {"T", number(0, 0)}, {"U", bloatedBody()}},
                       self + references + names + strings + stringIndex);
    const std::size_t sstAt = in.find(strings);
    putU32(in, in.find(stringIndex) + 6, static_cast<std::uint32_t>(sstAt));

    const std::string out = xlsfuzz::trimStream(in);
    const StreamLayout layout = readLayout(out, kWhere);  // every sheet position names a BOF
    const auto globals = biffRecords(out, 0, layout.globalsEnd);
    const auto saved = ofType(globals, 0x0018);
    ASSERT_EQ(saved.size(), before.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(formulaOf(saved[i]), after[i]);
        EXPECT_EQ(saved[i].data.substr(0, 4), before[i].substr(4, 4));
    }
    EXPECT_EQ(get32(ofType(globals, 0x00FF).at(0).data, 2), ofType(globals, 0x00FC).at(0).offset);
    EXPECT_EQ(layout.sheets.at(1).name, "T");
}

TEST(XlsNames, AFrozenPaneScrollsBelowItsSplitAndViewsStartInsideTheUsedRange) {
    const auto window = [](std::uint16_t flags, std::uint16_t top, std::uint16_t left) {
        return record(0x023E,
                      u16(flags) + u16(top) + u16(left) + u32(64) + u16(0) + u16(0) + u32(0));
    };
    const auto pane = [](std::uint16_t x, std::uint16_t y, std::uint16_t top, std::uint16_t left) {
        return record(0x0041, u16(x) + u16(y) + u16(top) + u16(left) + u16(0));
    };
    // F: 20 rows and 6 columns frozen, past the content, scrolled to H26; the
    // view's corner at I31. G: split in twips, not frozen.
    const std::string in =
        workbookStream({{"F", bloatedBody(window(0x06BE, 30, 8) + pane(6, 20, 25, 7))},
                        {"G", bloatedBody(window(0x06B6, 30, 8) + pane(1000, 2000, 25, 7))},
                        {"H", bloatedBody(window(0x06BE, 0, 0) + pane(1, 1, 1, 1))}});
    const std::string out = xlsfuzz::trimStream(in);
    const StreamLayout layout = readLayout(out, kWhere);
    const auto sheet = [&](std::size_t i) {
        return biffRecords(out, layout.sheets.at(i).begin, layout.sheets[i].end);
    };
    EXPECT_EQ(ofType(sheet(0), 0x023E).at(0).data.substr(0, 6), u16(0x06BE) + u16(4) + u16(3));
    EXPECT_EQ(ofType(sheet(0), 0x0041).at(0).data, u16(6) + u16(20) + u16(20) + u16(6) + u16(0));
    EXPECT_EQ(ofType(sheet(1), 0x0041).at(0).data,
              u16(1000) + u16(2000) + u16(4) + u16(3) + u16(0));
    // A pane inside the kept cells stays where it was.
    EXPECT_EQ(ofType(sheet(2), 0x023E).at(0).data.substr(0, 6), u16(0x06BE) + u16(0) + u16(0));
    EXPECT_EQ(ofType(sheet(2), 0x0041).at(0).data, u16(1) + u16(1) + u16(1) + u16(1) + u16(0));
}

// A workbook written by Excel whose print area runs 207 rows past its
// content: after trimming, an independent reader sees it end with the content.
TEST(XlsNames, ARealPrintAreaEndsWithTheContentItCovers) {
    tess::test::TempDir dir;
    const std::string input = sourceFile("tests/data/poi-15375.xls");
    const std::string output = trimAndSave(dir, input, "out.xls");
    const std::string printArea =
        "/usr/bin/python3 -c \"import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
        "print([n.area2d(clipped=False)[1:] for n in b.name_obj_list if n.name == "
        "'Print_Area'])\" ";
    EXPECT_EQ(shell(printArea + "'" + input + "'"), "[(0, 226, 1, 14)]\n");
    EXPECT_EQ(shell(printArea + "'" + output + "'"), "[(0, 19, 1, 14)]\n");
    EXPECT_EQ(compareWithInput(input, output), "OK\n");
}
