// SPDX-License-Identifier: Apache-2.0
// A row that repeats the one before it but for its number is taken as read
// the same way without walking its tags. Fed one byte at a time the scan
// never holds a whole row ahead and reads every tag, so each sheet's index
// (or refusal) must come out the same whatever the pieces the bytes come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "automation/Error.h"
#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/ooxml/WorksheetIndex.h"

namespace engine::ooxml {
namespace {

std::string sheet(const std::string& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}

std::string repeat(int first, int last, const std::string& pattern) {
    std::string rows;
    for (int r = first; r <= last; ++r) {
        std::string row = pattern;
        for (auto at = row.find('#'); at != std::string::npos; at = row.find('#')) {
            row.replace(at, 1, std::to_string(r));
        }
        rows += row;
    }
    return rows;
}

// What the scan found, or how it refused the sheet.
std::string scanned(const std::string& xml, std::size_t piece) {
    std::size_t at = 0;
    auto source = [&](char* buffer, std::size_t n) {
        const std::size_t got = std::min({n, piece, xml.size() - at});
        std::memcpy(buffer, xml.data() + at, got);
        at += got;
        return got;
    };
    std::ostringstream out;
    try {
        MemoryBudget held(kMaxHeldOutsideCells);
        const WorksheetIndex index = scanWorksheet(source, held);
        const SheetExtent& e = index.extent;
        for (const RowRun& run : e.runs) {
            out << run.first << '-' << run.last << ':' << run.minColumn << '-' << run.maxColumn
                << (run.formatted ? "f " : " ");
        }
        out << "| content " << e.lastContentRow << ',' << e.lastContentRowColumn << ' '
            << e.lastContentColumn << ',' << e.lastContentColumnRow << " | last row "
            << index.lastRowElement;
    } catch (const EngineError& error) {
        out << automation::kindCode(error.kind()) << ": " << error.reason();
    }
    return out.str();
}

void expectSameInAnyPieces(const std::string& rows, const std::string& expected) {
    const std::string xml = sheet(rows);
    const std::string tagByTag = scanned(xml, 1);
    EXPECT_NE(tagByTag.find(expected), std::string::npos) << tagByTag;
    for (const std::size_t piece : {std::size_t{7}, std::size_t{1000}, xml.size()}) {
        EXPECT_EQ(scanned(xml, piece), tagByTag) << "in pieces of " << piece;
    }
}

const char* const kBloat = R"(<row r="#" spans="1:12" s="1" customFormat="1"><c r="A#" s="1"/>)"
                           R"(<c r="L#" s="1"/></row>)";

TEST(RepeatedRows, AreReadAsTheirTagsSay) {
    // Numbers gaining a digit, content in the first rows only.
    expectSameInAnyPieces(
        repeat(1, 3, R"(<row r="#"><c r="B#"><v>1</v></c></row>)") + repeat(4, 1200, kBloat),
        "1-3:2-2 4-1200:1-12f | content 3,2 2,3 | last row 1200");
    // Rows and cells placed by order, and empty row elements.
    expectSameInAnyPieces(repeat(1, 50, R"(<row><c s="2"/><c><v>5</v></c></row>)") +
                              repeat(51, 60, R"(<row r="#" ht="20" customHeight="1"/>)"),
                          "1-50:1-2 51-60:0-0f | content 50,2 2,50 | last row 60");
    // A value in one row among repeated ones, and an array formula's range.
    expectSameInAnyPieces(repeat(1, 20, kBloat) + R"(<row r="21"><c r="C21"><v>7</v></c></row>)" +
                              repeat(22, 30,
                                     R"(<row r="#"><c r="A#"><f t="array" ref="A#:D#">)"
                                     R"(1</f></c></row>)"),
                          "| content 30,4 4,30 | last row 30");
}

TEST(RepeatedRows, AreRefusedWhereTheirTagsWouldBe) {
    // The same row twice: the bytes match, the number does not follow.
    expectSameInAnyPieces(repeat(1, 5, kBloat) + repeat(5, 5, kBloat), "rows out of order");
    // A cell that names another row in an otherwise repeated row.
    expectSameInAnyPieces(
        repeat(1, 5, kBloat) +
            R"(<row r="6" spans="1:12" s="1" customFormat="1"><c r="A6" s="1"/><c r="L7" s="1"/></row>)",
        "outside its row");
    // The same after rows whose numbers carry or gain a digit: a number left
    // from the row before in the last cell is told apart.
    for (const int last : {9, 19, 99, 109, 999}) {
        const std::string next = std::to_string(last + 1);
        expectSameInAnyPieces(repeat(1, last, kBloat) + "<row r=\"" + next +
                                  R"(" spans="1:12" s="1" customFormat="1"><c r="A)" + next +
                                  R"(" s="1"/><c r="L)" + std::to_string(last) +
                                  R"(" s="1"/></row>)",
                              "outside its row");
    }
    // Rows placed by order running past the sheet's last row.
    expectSameInAnyPieces(std::string("<row r=\"") + std::to_string(kMaxRows - 1) +
                              "\" s=\"1\" customFormat=\"1\"/>" +
                              repeat(1, 3, R"(<row s="1" customFormat="1"/>)"),
                          "a row beyond row");
}

}  // namespace
}  // namespace engine::ooxml
