// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/sheet/GeometryFormats.h"

#include <bit>
#include <cstdint>

#include "engine/ooxml/CoordinateElements.h"
#include "engine/xls/CoordinateRecords.h"
#include "engine/xlsb/CoordinateRecords.h"

using engine::CellRef;
using engine::RangeRef;
using engine::SheetDeletions;

namespace tess::test {
namespace {

// Writes the low `bytes` bytes of value, least significant first. Higher bits are dropped, so
// put(out, 0x1234, 1) appends only 0x34.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Reads `bytes` bytes least significant first, zero-extended, so the result is never negative.
// data.at throws std::out_of_range when the record is too short.
std::int64_t get(const std::string& data, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(data.at(at + i))} << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

// Ranges are stored 0-based: first row, last row, first column, last column
// (each of `rowBytes` and `columnBytes`).
void putRange(std::string& out, const RangeRef& r, int rowBytes, int columnBytes) {
    // Coordinates are stored 0-based, so row 1 is written as 0; the matching +1 happens on
    // reading.
    put(out, r.row1 - 1, rowBytes);
    put(out, r.row2 - 1, rowBytes);
    put(out, r.column1 - 1, columnBytes);
    put(out, r.column2 - 1, columnBytes);
}

// RangeRef's braces take first row, first column, last row, last column, unlike the stored order,
// hence the offsets. With rowBytes 2 and columnBytes 1, the first row sits at 0, the last row at
// 2, the first column at 4 and the last column at 5.
RangeRef getRange(const std::string& data, std::size_t at, int rowBytes, int columnBytes) {
    return RangeRef{get(data, at, rowBytes) + 1, get(data, at + 2 * rowBytes, columnBytes) + 1,
                    get(data, at + rowBytes, rowBytes) + 1,
                    get(data, at + 2 * rowBytes + columnBytes, columnBytes) + 1};
}

std::string putList(const std::vector<RangeRef>& ranges, int countBytes, int rowBytes,
                    int columnBytes) {
    std::string out;
    put(out, ranges.size(), countBytes);
    for (const RangeRef& r : ranges) {
        putRange(out, r, rowBytes, columnBytes);
    }
    return out;
}

std::vector<RangeRef> getList(const std::string& data, std::size_t at, int countBytes, int rowBytes,
                              int columnBytes) {
    std::vector<RangeRef> ranges;
    // The count is read from the record itself, so the list reflects whatever count the rewrite
    // stored. Each range takes 2*(rowBytes+columnBytes) bytes, which is 6 for 2-byte rows and
    // 1-byte columns.
    const std::int64_t count = get(data, at, countBytes);
    const std::size_t size = 2 * static_cast<std::size_t>(rowBytes + columnBytes);
    for (std::int64_t i = 0; i < count; ++i) {
        ranges.push_back(getRange(data, at + countBytes + size * i, rowBytes, columnBytes));
    }
    return ranges;
}

// ---- SpreadsheetML ----

std::string sheet(const std::string& children, const SheetDeletions& d,
                  const RangeRef& used = RangeRef{1, 1, 1048576, 16384}) {
    // Wraps the children in a worksheet and rewrites them with the sheet's row and column
    // deletions. The used range goes in as text and defaults to the whole sheet, A1:XFD1048576.
    return engine::ooxml::rewriteCoordinates("<worksheet>" + children + "</worksheet>", d.rows,
                                             d.columns, engine::rangeName(used), 1);
}

std::optional<std::string> attribute(const std::string& xml, const std::string& element,
                                     const std::string& name) {
    // Only the first element whose tag matches is looked at. The name must be followed by a space,
    // so "<pane" does not match "<panes".
    const auto at = xml.find("<" + element + " ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto value = xml.find(" " + name + "=\"", at);
    // An attribute found past the element's first '>' belongs to a later element and counts as
    // missing.
    if (value == std::string::npos || value > xml.find('>', at)) {
        return std::nullopt;
    }
    // Skips the leading space, the name, '=' and the opening quote: name.size() + 3 characters.
    const auto start = value + name.size() + 3;
    return xml.substr(start, xml.find('"', start) - start);
}

std::string xmlList(const std::vector<RangeRef>& ranges) {
    return engine::rangeListName(ranges);
}

// ---- .xlsb ----

std::string xlsbDouble(double value) {
    std::string out;
    // The value's IEEE bits, eight bytes least significant first, as the pane's split fields below
    // are written for .xlsb.
    put(out, std::bit_cast<std::uint64_t>(value), 8);
    return out;
}

}  // namespace

std::string formatName(Format format) {
    switch (format) {
        case Format::Xlsx:
            return "xlsx";
        case Format::Xls:
            return "xls";
        case Format::Xlsb:
            return "xlsb";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

std::optional<std::vector<RangeRef>> clipList(Format format, const std::vector<RangeRef>& ranges,
                                              const SheetDeletions& d) {
    if (format == Format::Xlsx) {
        const auto sqref = attribute(sheet("<conditionalFormatting sqref=\"" + xmlList(ranges) +
                                               "\"><cfRule/></conditionalFormatting>",
                                           d),
                                     "conditionalFormatting", "sqref");
        // A missing sqref counts as the list having gone; otherwise the text is parsed back, and
        // unparsable text also gives nothing.
        return sqref ? engine::parseRangeList(*sqref) : std::nullopt;
    }
    if (format == Format::Xls) {
        // ccf, nID, the bounding range, the ranges.
        std::string data(4, '\0');
        // Four zero bytes, then one 8-byte range taken from the first range, so `ranges` must not
        // be empty. The list therefore starts at byte 12.
        putRange(data, ranges.front(), 2, 2);
        const auto out = engine::xls::clipConditionalFormat(data + putList(ranges, 2, 2, 2), 0, d);
        return out ? std::optional(getList(*out, 12, 2, 2, 2)) : std::nullopt;
    }
    // Eight zero bytes precede the list, whose offset is passed in; the count and every coordinate
    // take 4 bytes.
    const auto out =
        engine::xlsb::clipRangeList(std::string(8, '\0') + putList(ranges, 4, 4, 4), 8, d);
    return out ? std::optional(getList(*out, 8, 4, 4, 4)) : std::nullopt;
}

std::optional<RangeRef> clipMerge(Format format, const RangeRef& merge, const SheetDeletions& d) {
    if (format == Format::Xlsx) {
        const auto ref = attribute(sheet("<mergeCells count=\"1\"><mergeCell ref=\"" +
                                             engine::rangeName(merge) + "\"/></mergeCells>",
                                         d),
                                   "mergeCell", "ref");
        return ref ? engine::parseRange(*ref) : std::nullopt;
    }
    if (format == Format::Xls) {
        // One range behind a 2-byte count, so the kept range is read at byte 2.
        const auto out = engine::xls::clipMergeCells(putList({merge}, 2, 2, 2), d);
        return out ? std::optional(getRange(*out, 2, 2, 2)) : std::nullopt;
    }
    std::string data;
    // A single 16-byte range with no count in front.
    putRange(data, merge, 4, 4);
    const auto out = engine::xlsb::clipMergeCell(data, d);
    return out ? std::optional(getRange(*out, 0, 4, 4)) : std::nullopt;
}

CellRef movePane(Format format, const CellRef& corner, std::int64_t rowsFrozen,
                 std::int64_t columnsFrozen, bool frozen, const SheetDeletions& d,
                 const RangeRef& used) {
    if (format == Format::Xlsx) {
        const std::string pane = "<pane xSplit=\"" + std::to_string(columnsFrozen) +
                                 "\" ySplit=\"" + std::to_string(rowsFrozen) + "\" topLeftCell=\"" +
                                 engine::cellName(corner.row, corner.column) + "\" state=\"" +
                                 (frozen ? "frozen" : "split") + "\"/>";
        const auto cell = attribute(
            sheet("<sheetViews><sheetView>" + pane + "</sheetView></sheetViews>", d, used), "pane",
            "topLeftCell");
        // A missing or unparsable topLeftCell reads as the default CellRef.
        return engine::parseCell(cell.value_or("")).value_or(CellRef{});
    }
    if (format == Format::Xls) {
        std::string data;
        // Columns frozen, rows frozen, top row, left column and active pane, 2 bytes each, so the
        // new corner is read at bytes 4 and 6. clipPane returns a record, not an optional, so the
        // pane cannot go.
        put(data, static_cast<std::uint64_t>(columnsFrozen), 2);
        put(data, static_cast<std::uint64_t>(rowsFrozen), 2);
        put(data, static_cast<std::uint64_t>(corner.row - 1), 2);
        put(data, static_cast<std::uint64_t>(corner.column - 1), 2);
        put(data, 0, 2);  // the active pane
        const std::string out = engine::xls::clipPane(data, d, used, frozen);
        return CellRef{get(out, 4, 2) + 1, get(out, 6, 2) + 1};
    }
    // The splits are 8-byte doubles, so the corner's 4-byte row and column follow at bytes 16 and
    // 20, then the active pane and one frozen flag byte.
    std::string data = xlsbDouble(static_cast<double>(columnsFrozen)) +
                       xlsbDouble(static_cast<double>(rowsFrozen));
    put(data, static_cast<std::uint64_t>(corner.row - 1), 4);
    put(data, static_cast<std::uint64_t>(corner.column - 1), 4);
    put(data, 0, 4);  // the active pane
    data.push_back(frozen ? '\x01' : '\0');
    const std::string out = engine::xlsb::clipPane(data, d, used);
    return CellRef{get(out, 16, 4) + 1, get(out, 20, 4) + 1};
}

std::optional<std::int64_t> moveRowBreak(Format format, std::int64_t lineBefore,
                                         const SheetDeletions& d) {
    if (format == Format::Xlsx) {
        const auto id = attribute(
            sheet("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"" +
                      std::to_string(lineBefore) + "\" max=\"16383\" man=\"1\"/></rowBreaks>",
                  d),
            "brk", "id");
        // std::stoll throws if the rewritten id is not a number.
        return id ? std::optional(std::stoll(*id)) : std::nullopt;
    }
    if (format == Format::Xls) {
        std::string data;
        // A count of 1 and one break: its row, then the first and last column it covers, 0 to 255.
        // The new row is read at byte 2, past the count.
        put(data, 1, 2);
        put(data, static_cast<std::uint64_t>(lineBefore), 2);
        put(data, 0, 2);
        put(data, 255, 2);
        const auto out =
            engine::xls::clipPageBreaks(data, true, engine::xls::BiffVersion::Biff8, d);
        return out ? std::optional(get(*out, 2, 2)) : std::nullopt;
    }
    std::string data;
    // Row, first column, last column and one more field, 4 bytes each. Only the row deletions are
    // passed in, so the columns play no part.
    put(data, static_cast<std::uint64_t>(lineBefore), 4);
    put(data, 0, 4);
    put(data, 16383, 4);
    put(data, 1, 4);
    const auto out = engine::xlsb::clipPageBreak(data, d.rows);
    return out ? std::optional(get(*out, 0, 4)) : std::nullopt;
}

SelectionText clipSelection(Format format, const SelectionText& s, const SheetDeletions& d) {
    if (format == Format::Xlsx) {
        const std::string out =
            sheet("<sheetViews><sheetView><selection activeCell=\"" +
                      engine::cellName(s.active.row, s.active.column) + "\" activeCellId=\"" +
                      std::to_string(s.activeRange) + "\" sqref=\"" + xmlList(s.ranges) +
                      "\"/></sheetView></sheetViews>",
                  d);
        // A missing activeCellId reads as 0, the first range.
        return SelectionText{
            engine::parseCell(attribute(out, "selection", "activeCell").value_or(""))
                .value_or(CellRef{}),
            engine::parseRangeList(attribute(out, "selection", "sqref").value_or(""))
                .value_or(std::vector<RangeRef>{}),
            std::stoul(attribute(out, "selection", "activeCellId").value_or("0"))};
    }
    if (format == Format::Xls) {
        // One leading byte, then the active cell's row and column and the active range's index, 2
        // bytes each. The list follows with a 2-byte count and rows but 1-byte columns, and the
        // fields are read back at bytes 1, 3, 5 and 7.
        std::string data(1, '\x03');
        put(data, static_cast<std::uint64_t>(s.active.row - 1), 2);
        put(data, static_cast<std::uint64_t>(s.active.column - 1), 2);
        put(data, s.activeRange, 2);
        const std::string out = engine::xls::clipSelection(data + putList(s.ranges, 2, 2, 1), d);
        return SelectionText{CellRef{get(out, 1, 2) + 1, get(out, 3, 2) + 1},
                             getList(out, 7, 2, 2, 1), std::size_t(get(out, 5, 2))};
    }
    std::string data;
    // Every field is 4 bytes here, so the active cell sits at 4 and 8, the index at 12 and the
    // list at 16.
    put(data, 3, 4);
    put(data, static_cast<std::uint64_t>(s.active.row - 1), 4);
    put(data, static_cast<std::uint64_t>(s.active.column - 1), 4);
    put(data, s.activeRange, 4);
    const std::string out = engine::xlsb::clipSelection(data + putList(s.ranges, 4, 4, 4), d);
    return SelectionText{CellRef{get(out, 4, 4) + 1, get(out, 8, 4) + 1}, getList(out, 16, 4, 4, 4),
                         std::size_t(get(out, 12, 4))};
}

}  // namespace tess::test
