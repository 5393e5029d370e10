// SPDX-License-Identifier: Apache-2.0
// What trimming a binary workbook does outside the cell data that a reader
// sees first: the built-in names printing and filtering use, and where the
// views and panes start.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "engine/sheet/DeletedLines.h"
#include "engine/xlsb/BuiltInNames.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetWriter.h"
#include "tests/engine/xlsb/XlsbSupport.h"
#include "tests/support/SheetBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using engine::DeletedLines;
using engine::NameTarget;
using engine::RangeRef;
using engine::xlsb::readU32;
using engine::xlsb::Record;
using engine::xlsb::RecordReader;
using namespace tess::test;

namespace {

// A BrtName: flags, shortcut, sheet, name, formula, its extra data, a comment.
std::string name(std::uint32_t flags, const std::string& text, const std::string& formula) {
    return u32(flags) + std::string(1, '\0') + u32(0) + wide(text) +
           u32(static_cast<std::uint32_t>(formula.size())) + formula + u32(0) + u32(0xFFFFFFFF);
}

DeletedLines lines(std::int64_t first, std::int64_t last) {
    DeletedLines deleted;
    deleted.remove(first);
    for (std::int64_t n = first + 1; n <= last; ++n) {
        deleted.remove(n);
    }
    return deleted;
}

std::string formulaOf(std::string_view data) {
    std::size_t at = 9 + 4 + 2 * std::size_t{readU32(data, 9, "name")};
    return std::string(data.substr(at + 4, readU32(data, at, "formula")));
}

std::vector<std::pair<std::uint32_t, std::string>> records(std::string_view bytes) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    RecordReader reader(bytes, "part");
    Record r;
    while (reader.next(r)) {
        out.emplace_back(r.type, std::string(r.data));
    }
    return out;
}

}  // namespace

TEST(XlsbNames, PrintAndFilterNamesAreClippedToTheKeptCellsAndOtherNamesStay) {
    // Sheets 0 and 2 keep A1:D5 of A1:L40 (rows 6 to 40 and columns E to L
    // went); sheet 1 is not trimmed. Sheet reference 3 goes through another book.
    const DeletedLines rows = lines(6, 40), columns = lines(5, 12);
    const NameTarget trimmed{&rows, &columns, RangeRef{1, 1, 5, 4}};
    const std::vector<std::optional<NameTarget>> sheets{trimmed, std::nullopt, trimmed};
    const std::string relative = "\x3B" + u16(0) + u32(0) + u32(19) + u16(0xC000) + u16(0xC009);
    const std::vector<std::pair<std::string, std::string>> cases{
        {name(0x20, "Print_Area", xlsbArea3d(0, 0, 19, 0, 9)), xlsbArea3d(0, 0, 4, 0, 3)},
        {name(0x20, "_FilterDatabase", xlsbArea3d(0, 0, 19, 0, 5)), xlsbArea3d(0, 0, 4, 0, 3)},
        {name(0x20, "Criteria", xlsbArea3d(0, 10, 12, 0, 1)), xlsbArea3d(0, 0, 4, 0, 3)},
        {name(0x20, "Extract",
              "\x29" + u16(31) + xlsbArea3d(0, 0, 1, 0, 1) + xlsbArea3d(0, 20, 25, 0, 1) + "\x10"),
         "\x29" + u16(15) + xlsbArea3d(0, 0, 1, 0, 1)},
        {name(0x20, "Print_Area", xlsbArea3d(2, 0, 1048575, 2, 9)),
         xlsbArea3d(2, 0, 1048575, 2, 3)},
        {name(0x20, "Print_Area", xlsbArea3d(1, 0, 19, 0, 9)), {}},
        {name(0x20, "Print_Area", xlsbArea3d(3, 0, 19, 0, 9)), {}},
        {name(0x20, "Print_Titles", xlsbArea3d(0, 0, 0, 0, 16383)), {}},
        {name(0x00, "Keep", xlsbArea3d(0, 0, 19, 0, 9)), {}},
        {name(0x20, "Print_Area", xlsbArea3d(0, 0, 19, 0, 9) + "\x15"), {}},
        {name(0x20, "Print_Area", relative), {}},
    };
    std::string part = engine::xlsb::encodeRecord(rt::BeginBook, {});
    part += engine::xlsb::encodeRecord(rt::SupSelf, {});
    part += engine::xlsb::encodeRecord(rt::SupBookSrc, wide("rId1") + wide("x"));
    part += engine::xlsb::encodeRecord(rt::ExternSheet, u32(4) + u32(0) + u32(0) + u32(0) + u32(0) +
                                                            u32(1) + u32(1) + u32(0) + u32(2) +
                                                            u32(2) + u32(1) + u32(0) + u32(0));
    for (const auto& [data, expected] : cases) {
        part += engine::xlsb::encodeRecord(rt::Name, data);
    }
    part += engine::xlsb::encodeRecord(4321, "unknown, kept");

    const auto clipped = engine::xlsb::clipBuiltInNames(part, "xl/workbook.bin", sheets);
    ASSERT_TRUE(clipped);
    const auto before = records(part), after = records(*clipped);
    ASSERT_EQ(after.size(), before.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].first, before[i].first);
        if (after[i].first != rt::Name) {
            EXPECT_EQ(after[i].second, before[i].second);
            continue;
        }
        SCOPED_TRACE(n);
        const auto& [data, expected] = cases.at(n++);
        if (expected.empty()) {
            EXPECT_EQ(after[i].second, data);  // byte for byte
        } else {
            EXPECT_EQ(formulaOf(after[i].second), expected);
            // The name and what follows its formula stay.
            EXPECT_EQ(after[i].second.substr(0, 9 + 4 + 2 * readU32(data, 9, "name")),
                      data.substr(0, 9 + 4 + 2 * readU32(data, 9, "name")));
            EXPECT_EQ(after[i].second.substr(after[i].second.size() - 8),
                      data.substr(data.size() - 8));
        }
    }
    // Nothing trimmed that a name reaches: the part stays as it is.
    const DeletedLines farRows = lines(30, 40), farColumns = lines(13, 20);
    const NameTarget far{&farRows, &farColumns, RangeRef{1, 1, 29, 12}};
    EXPECT_FALSE(
        engine::xlsb::clipBuiltInNames(part, "xl/workbook.bin", {std::nullopt, far, std::nullopt}));
}

TEST(XlsbNames, AFrozenPaneScrollsBelowItsSplitAndTheViewStartsInsideTheUsedRange) {
    const auto view = [](std::uint32_t top, std::uint32_t left) {
        return u16(0x03DC) + u32(0) + u32(top) + u32(left) + std::string(14, '\0');
    };
    const auto pane = [](double x, double y, std::uint32_t top, std::uint32_t left, char flags) {
        return f64(x) + f64(y) + u32(top) + u32(left) + u32(0) + std::string(1, flags);
    };
    const auto rewrite = [](const std::string& sheetView, const std::string& sheetPane) {
        SheetBuilder sheet;
        sheet.begin().record(rt::BeginWsView, sheetView).record(rt::Pane, sheetPane);
        sheet.beginData().row(5).number(4).endData().end();
        RecordReader in(sheet.bytes(), "sheet");
        std::string out;
        engine::xlsb::rewriteSheet(
            in, [&](std::string_view bytes) { out.append(bytes); }, lines(6, 40), lines(5, 12),
            RangeRef{1, 1, 5, 4});
        std::vector<std::string> found;
        for (const auto& [type, data] : records(out)) {
            if (type == rt::BeginWsView || type == rt::Pane) {
                found.push_back(data);
            }
        }
        return found;
    };
    // 20 rows and 6 columns frozen, past the content; scrolled to H26, the
    // view's corner at I31.
    auto out = rewrite(view(30, 8), pane(6, 20, 25, 7, 1));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], view(4, 3));
    EXPECT_EQ(out[1], pane(6, 20, 20, 6, 1));
    // Split in twips, not frozen: the pane starts inside the used range.
    out = rewrite(view(30, 8), pane(1000, 2000, 25, 7, 0));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], pane(1000, 2000, 4, 3, 0));
    // A pane inside the kept cells stays where it was.
    out = rewrite(view(0, 0), pane(1, 1, 1, 1, 1));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], view(0, 0));
    EXPECT_EQ(out[1], pane(1, 1, 1, 1, 1));
}

// A real workbook whose sheets freeze their first row and column, padded past
// its one content cell: trimming leaves the panes frozen where they were.
TEST(XlsbNames, RealFrozenPanesStayFrozenAfterTrimming) {
    tess::test::TempDir dir;
    const std::string padded = dir.file("padded.xlsb").toStdString();
    const std::string trimmed = dir.file("trimmed.xlsb").toStdString();
    tess::test::padWorkbook(tess::test::dataFile("sheetjs-freeze.xlsb"), padded, 300, 20);
    {
        auto opened = tess::test::openWorkbook(padded);
        tess::test::trimWorksheets(*opened.book);
        opened.book->saveAs(trimmed);
    }
    const auto paneOf = [](const std::string& path) {
        for (const auto& [part, bytes] : tess::test::readZip(path)) {
            if (part == "xl/worksheets/sheet1.bin") {
                for (const auto& [type, data] : records(bytes)) {
                    if (type == rt::Pane) {
                        return data;
                    }
                }
            }
        }
        return std::string();
    };
    const std::string before = paneOf(padded);
    ASSERT_EQ(before.size(), 29u);
    EXPECT_EQ(readU32(before, 16, "top row"), 1u);  // B2, below the frozen first row
    EXPECT_EQ(paneOf(trimmed), before);
}

// A print area past the content reaches the saved workbook part clipped,
// through the whole save: a padded real workbook given one.
TEST(XlsbNames, APrintAreaPastTheContentIsClippedInTheSavedWorkbook) {
    tess::test::TempDir dir;
    const std::string padded = dir.file("padded.xlsb").toStdString();
    const std::string named = dir.file("named.xlsb").toStdString();
    const std::string trimmed = dir.file("trimmed.xlsb").toStdString();
    tess::test::padWorkbook(tess::test::dataFile("sheetjs-merge_cells.xlsb"), padded, 5000, 12);
    // The first sheet's print area A1:J100, reached through the workbook's
    // own sheet references, after the sheet list.
    const std::string externals =
        engine::xlsb::encodeRecord(353, {}) + engine::xlsb::encodeRecord(rt::SupSelf, {}) +
        engine::xlsb::encodeRecord(rt::ExternSheet, u32(1) + u32(0) + u32(0) + u32(0)) +
        engine::xlsb::encodeRecord(354, {}) +
        engine::xlsb::encodeRecord(rt::Name, name(0x20, "Print_Area", xlsbArea3d(0, 0, 99, 0, 9)));
    auto parts = tess::test::readZip(padded);
    bool added = false;
    for (auto& [part, bytes] : parts) {
        if (part != "xl/workbook.bin") {
            continue;
        }
        std::string with;
        RecordReader reader(bytes, part);
        Record r;
        while (reader.next(r)) {
            with.append(r.raw);
            if (r.type == 144) {  // the end of the sheet list
                with += externals;
                added = true;
            }
        }
        bytes = with;
    }
    ASSERT_TRUE(added);
    tess::test::writeZip(named, parts);
    {
        auto opened = tess::test::openWorkbook(named);
        tess::test::trimWorksheets(*opened.book);
        opened.book->saveAs(trimmed);
    }
    std::vector<std::string> formulas;
    for (const auto& [part, bytes] : tess::test::readZip(trimmed)) {
        if (part == "xl/workbook.bin") {
            for (const auto& [type, data] : records(bytes)) {
                if (type == rt::Name) {
                    formulas.push_back(formulaOf(data));
                }
            }
        }
    }
    // The content ends at D4.
    EXPECT_EQ(formulas, std::vector<std::string>{xlsbArea3d(0, 0, 3, 0, 3)});
}
