// SPDX-License-Identifier: Apache-2.0
// Binary workbooks whose last content cell is each kind of cell record, with
// validations, a merge, a clipped print area and a scrolled, frozen view
// beside the deleted rows and columns, trimmed through the automation
// interface and compared record by record (compare_records.py) and, when it
// is installed, by LibreOffice.
#include <gtest/gtest.h>

#include <bit>

#include "engine/xlsb/RecordReader.h"
#include "tests/engine/xlsb/XlsbSupport.h"
#include "tests/support/SheetBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

// A parsed formula: the integer n (PtgInt), no extra data.
std::string formula(std::uint16_t n) {
    return u32(3) + "\x1E" + u16(n) + u32(0);
}

// The record and value bytes of the one cell at D6.
struct LastCell {
    const char* kind;
    std::uint32_t type;
    std::string value;
};

const std::vector<LastCell> kLastCells{
    {"real", rt::CellReal, f64(2.5)},
    {"rk", rt::CellRk, u32(0x400)},
    {"error", rt::CellError, "\x2A"},
    {"boolean", rt::CellBool, "\x01"},
    {"inline string", rt::CellSt, wide("last")},
    {"shared string", rt::CellIsst, u32(0)},
    {"rich string", rt::CellRString, "\x01" + wide("last") + u32(1) + u16(0) + u16(0)},
    {"plain rich string", rt::CellRString, std::string(1, '\0') + wide("last")},
    {"formula string", rt::FmlaString, wide("x") + u16(0) + formula(1)},
    {"formula number", rt::FmlaNum, f64(1) + u16(0) + formula(1)},
    {"formula boolean", rt::FmlaBool, "\x01" + u16(0) + formula(1)},
    {"formula error", rt::FmlaError, "\x07" + u16(0) + formula(1)},
    {"short rk", rt::ShortBlank + 1, u32(0x400)},
};

std::string view(std::uint32_t top, std::uint32_t left) {
    return u16(0x03DC) + u32(0) + u32(top) + u32(left) + std::string(14, '\0');
}

// Frozen at B2, the scrolling pane starting at K26 in deleted cells.
std::string pane() {
    return f64(1) + f64(1) + u32(25) + u32(10) + u32(0) + std::string(1, '\x01');
}

// A validation: flags, ranges, its four texts (one given), two formulas.
std::string validation(std::initializer_list<engine::RangeRef> where) {
    const std::string none = u32(0xFFFFFFFF);
    return u32(0x00040001) + tess::test::ranges(where) + none + none + wide("Pick") + none +
           formula(1) + formula(10);
}

// Content in A1:C5 and the case's cell at D6, the only content in row 6 and
// column D; formatted blanks reach P31, P3 among them.
std::string sheetPart(const LastCell& last) {
    SheetBuilder s;
    s.begin().record(rt::BeginWsView, view(25, 10)).record(rt::Pane, pane());
    // The active pane selects A1:B2, A20:B21 (wholly deleted) and C3:D4, its
    // active cell C3 in the third range, which becomes the second.
    s.record(rt::Sel, u32(0) + u32(2) + u32(2) + u32(2) +
                          tess::test::ranges({{1, 1, 2, 2}, {20, 1, 21, 2}, {3, 3, 4, 4}}));
    s.beginData();
    for (int r = 1; r <= 5; ++r) {
        s.row(r).number(1).number(2).number(3);
        if (r == 3) {
            s.blank(16);  // the used range keeps column P once the rows went
        }
    }
    s.row(6);
    if (last.type == rt::ShortBlank + 1) {
        s.blank(3).record(last.type, u32(0) + last.value);
    } else {
        s.cell(last.type, 4, last.value);
    }
    s.row(21);
    for (int c = 6; c <= 16; ++c) {
        s.blank(c);
    }
    s.row(27, 0x40).row(31).blank(16).endData();
    s.record(rt::BeginMergeCells, u32(1)).record(rt::MergeCell, tess::test::range({2, 3, 2, 6}));
    s.record(rt::EndMergeCells);
    s.record(rt::BeginDVals, std::string(14, '\0') + u32(3));
    s.record(rt::DVal, validation({{2, 2, 30, 8}}));
    s.record(rt::DVal, validation({{3, 3, 4, 10}, {20, 1, 21, 1}}));
    s.record(rt::DVal, validation({{8, 11, 9, 12}}));  // wholly deleted: the count drops
    s.record(rt::EndDVals);
    return s.end().bytes();
}

// The print area: A1:B2, C3:D4 and F20:H25 in one union. The last lies in
// deleted cells and goes with its union operator; the others stay in order.
const std::string kPrintArea = memFunc(xlsbArea3d(0, 0, 1, 0, 1) + xlsbArea3d(0, 2, 3, 2, 3) +
                                       "\x10" + xlsbArea3d(0, 19, 24, 5, 7) + "\x10");
const std::string kClippedPrintArea =
    memFunc(xlsbArea3d(0, 0, 1, 0, 1) + xlsbArea3d(0, 2, 3, 2, 3) + "\x10");

std::string printAreaName(const std::string& formula) {
    return u32(0x20) + std::string(1, '\0') + u32(0) + wide("Print_Area") +
           u32(static_cast<std::uint32_t>(formula.size())) + formula + u32(0) + u32(0xFFFFFFFF);
}

// The workbook part with the print area after the sheet list, reached
// through the workbook's own sheet references.
std::string withPrintArea(const std::string& workbook) {
    const std::string names =
        engine::xlsb::encodeRecord(353, {}) + engine::xlsb::encodeRecord(rt::SupSelf, {}) +
        engine::xlsb::encodeRecord(rt::ExternSheet, u32(1) + u32(0) + u32(0) + u32(0)) +
        engine::xlsb::encodeRecord(354, {}) +
        engine::xlsb::encodeRecord(rt::Name, printAreaName(kPrintArea));
    std::string out;
    engine::xlsb::RecordReader reader(workbook, "workbook");
    engine::xlsb::Record r;
    while (reader.next(r)) {
        out.append(r.raw);
        if (r.type == 144) {  // the end of the sheet list
            out += names;
        }
    }
    return out;
}

std::string printAreaOf(const std::string& path) {
    for (const auto& [part, bytes] : tess::test::readZip(path)) {
        if (part != "xl/workbook.bin") {
            continue;
        }
        engine::xlsb::RecordReader reader(bytes, part);
        engine::xlsb::Record r;
        while (reader.next(r)) {
            if (r.type == rt::Name) {
                const std::size_t at = 9 + 4 + 2 * 10;  // after "Print_Area"
                return std::string(r.data.substr(at + 4, engine::xlsb::readU32(r.data, at, "")));
            }
        }
    }
    return {};
}

}  // namespace

TEST(XlsbFidelity, EveryKindOfLastCellKeepsItsRowColumnValidationsAndNames) {
    tess::test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> pairs;
    int n = 0;
    for (const LastCell& last : kLastCells) {
        SCOPED_TRACE(last.kind);
        auto parts = tess::test::readZip(tess::test::dataFile("sheetjs-merge_cells.xlsb"));
        for (auto& [name, bytes] : parts) {
            if (name == "xl/worksheets/sheet1.bin") {
                bytes = sheetPart(last);
            } else if (name == "xl/workbook.bin") {
                bytes = withPrintArea(bytes);
            }
        }
        const std::string input = dir.file(QString("in%1.xlsb").arg(n)).toStdString();
        const std::string output = dir.file(QString("out%1.xlsb").arg(n++)).toStdString();
        tess::test::writeZip(input, parts);
        {
            auto opened = tess::test::openWorkbook(input);
            tess::test::trimWorksheets(*opened.book);
            opened.book->saveAs(output);
        }
        const auto compared = tess::test::runCommand("/usr/bin/python3 '" TESS_SOURCE_DIR
                                                     "/tests/engine/xlsb/compare_records.py' '" +
                                                     input + "' '" + output + "' 6 4 2>&1");
        EXPECT_EQ(compared.output, "OK\n");
        EXPECT_EQ(printAreaOf(output), kClippedPrintArea);
        pairs.emplace_back(input, output);
    }
    if (!tess::test::haveLibreOffice()) {
        GTEST_SKIP() << "LibreOffice is not installed: the cells were compared record by record "
                        "only";
    }
    const auto seen = tess::test::compareWithLibreOffice(pairs, dir.mkdir("lo").toStdString());
    EXPECT_EQ(seen.status, 0) << seen.output;
}
