// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/CoordinateRecords.h"

#include <cstring>

#include "engine/bytes/ByteReader.h"
#include "engine/core/Limits.h"
#include "engine/sheet/MergeRule.h"
#include "engine/sheet/PageBreaks.h"
#include "engine/sheet/Selection.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RangeList.h"

namespace engine::xlsb {
namespace {

// A frozen split: a count of lines stored as a double; nothing (0) when it
// is not a count that fits the sheet.
std::int64_t splitCount(std::string_view data, std::size_t at, std::int64_t limit) {
    // The eight bytes at `at` are the double's bit pattern; clipPane's 24-byte check covers
    // offsets 0 and 8.
    const std::uint64_t bits = ByteReader(data).u64At(at, "pane split");
    // Copied as std::bit_cast would, which the WebAssembly build's standard
    // library lacks.
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // Negative values, NaN (every comparison is false) and values at or past the limit give 0; a
    // fraction is truncated, so 3.7 gives 3.
    return value >= 0 && value < static_cast<double>(limit) ? static_cast<std::int64_t>(value) : 0;
}

// A view's corner stored as a 0-based row at `rowAt` and column at
// `columnAt`, moved; a line the sheet cannot hold stays as stored.
void moveCorner(std::string& data, std::size_t rowAt, std::size_t columnAt, const SheetDeletions& d,
                const RangeRef& used, std::int64_t rowsFrozen, std::int64_t columnsFrozen) {
    const std::uint32_t row = readU32(data, rowAt, "view");
    const std::uint32_t column = readU32(data, columnAt, "view");
    // Converted to 1-based for viewCorner, which moves the corner using the deletions, the used
    // range and the frozen counts.
    const CellRef moved = viewCorner(CellRef{std::int64_t{row} + 1, std::int64_t{column} + 1}, d,
                                     used, rowsFrozen, columnsFrozen);
    // A stored line the sheet cannot hold keeps its bytes, whatever viewCorner answered.
    if (row < kMaxRows) {
        putU32(data, rowAt, static_cast<std::uint32_t>(moved.row - 1));
    }
    if (column < kMaxColumns) {
        putU32(data, columnAt, static_cast<std::uint32_t>(moved.column - 1));
    }
}

}  // namespace

std::string writeDimension(std::string_view data, const RangeRef& used) {
    std::string out(data);
    // Data too short for a range passes on unchanged.
    if (out.size() >= 16) {
        writeRange(out, 0, used);
    }
    return out;
}

std::string clipSelection(std::string_view data, const SheetDeletions& d) {
    // Pane, active row, active column, index of the active range, ranges.
    const auto list = readRangeList(data, 16);
    if (!list) {
        // A list that cannot be read leaves the whole record unchanged.
        return std::string(data);
    }
    // The 16-byte head is copied first, then its fields are overwritten in place.
    std::string out(data.substr(0, 16));
    const std::uint32_t row = readU32(out, 4, "active cell");
    const std::uint32_t column = readU32(out, 8, "active cell");
    const ClippedSelection clipped =
        clipSelection(Selection{CellRef{std::int64_t{row} + 1, std::int64_t{column} + 1},
                                list->ranges, readU32(out, 12, "active range")},
                      d);
    const Selection& s = clipped.selection;
    // An active cell the sheet cannot hold stays as stored.
    if (row < kMaxRows) {
        putU32(out, 4, static_cast<std::uint32_t>(s.active.row - 1));
    }
    if (column < kMaxColumns) {
        putU32(out, 8, static_cast<std::uint32_t>(s.active.column - 1));
    }
    // The index of the active range is rewritten only when ranges were dropped; otherwise the
    // stored index stays.
    if (clipped.rangesDropped) {
        putU32(out, 12, static_cast<std::uint32_t>(s.activeRange));
    }
    out += encodeRangeList(s.ranges);
    // Any bytes after the list are carried over unchanged.
    out.append(data.substr(list->end));
    return out;
}

std::string clipSheetView(std::string_view data, const SheetDeletions& d, const RangeRef& used) {
    std::string out(data);
    // The corner's row is at offset 6 and its column at 10, so 14 bytes are needed; a sheet view
    // has no frozen lines.
    if (out.size() >= 14) {
        moveCorner(out, 6, 10, d, used, 0, 0);
    }
    return out;
}

std::string clipPane(std::string_view data, const SheetDeletions& d, const RangeRef& used) {
    std::string out(data);
    if (out.size() < 24) {
        return out;
    }
    // Bit 0 of the byte at offset 28 marks a frozen split; only then are the counts read, columns
    // from offset 0 and rows from offset 8.
    const bool frozen = out.size() > 28 && (out[28] & 0x01) != 0;
    const std::int64_t columnsFrozen = frozen ? splitCount(out, 0, kMaxColumns) : 0;
    const std::int64_t rowsFrozen = frozen ? splitCount(out, 8, kMaxRows) : 0;
    // The pane's top-left cell is at offsets 16 (row) and 20 (column).
    moveCorner(out, 16, 20, d, used, rowsFrozen, columnsFrozen);
    return out;
}

std::optional<std::string> clipColumnInfo(std::string_view data, const DeletedLines& columns) {
    const std::uint32_t first = readU32(data, 0, "column definition");
    const std::uint32_t last = readU32(data, 4, "column definition");
    // A malformed span keeps the record as stored rather than dropping it.
    if (first > last || last >= kMaxColumns) {
        return std::string(data);
    }
    const auto span = columns.map(first + 1, last + 1);
    // Every column of the span deleted: the record goes.
    if (!span) {
        return std::nullopt;
    }
    std::string out(data);
    putU32(out, 0, static_cast<std::uint32_t>(span->first - 1));
    putU32(out, 4, static_cast<std::uint32_t>(span->second - 1));
    return out;
}

std::optional<std::string> clipMergeCell(std::string_view data, const SheetDeletions& d) {
    const auto range = tryRange(data, 0);
    // A range that cannot be read keeps the record unchanged.
    if (!range) {
        return std::string(data);
    }
    const auto merge = clipMerge(*range, d);
    // When clipMerge answers nothing, the merge record goes.
    if (!merge) {
        return std::nullopt;
    }
    std::string out(data);
    writeRange(out, 0, *merge);
    return out;
}

std::optional<std::string> clipRangeList(std::string_view data, std::size_t at,
                                         const SheetDeletions& d) {
    const auto list = readRangeList(data, at);
    if (!list) {
        return std::string(data);
    }
    const auto kept = clipRanges(list->ranges, d);
    // When every range is deleted the record goes; otherwise it is rebuilt from its head, the new
    // list and its tail.
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string out(data.substr(0, at));
    out += encodeRangeList(kept);
    out.append(data.substr(list->end));
    return out;
}

std::optional<std::string> clipPageBreak(std::string_view data, const DeletedLines& lines) {
    // Data shorter than 16 bytes passes on; the break's line is the field at offset 0.
    if (data.size() < 16) {
        return std::string(data);
    }
    const auto moved = moveBreak(readU32(data, 0, "page break"), lines);
    if (!moved) {
        return std::nullopt;
    }
    std::string out(data);
    // The moved line is written back as moveBreak returned it.
    putU32(out, 0, static_cast<std::uint32_t>(*moved));
    return out;
}

bool isManualBreak(std::string_view data) {
    // A nonzero field at offset 12 marks a manual break; shorter data counts as not manual.
    return data.size() >= 16 && readU32(data, 12, "page break") != 0;
}

std::string clipTableRange(std::string_view data, std::size_t at, const SheetDeletions& d) {
    const auto range = tryRange(data, at);
    // A malformed range, or one that clipRange would empty, stays as stored.
    const auto clipped = range ? clipRange(*range, d) : std::nullopt;
    std::string out(data);
    if (clipped) {
        writeRange(out, at, *clipped);
    }
    return out;
}

}  // namespace engine::xlsb
