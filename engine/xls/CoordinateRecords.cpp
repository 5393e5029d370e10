// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/CoordinateRecords.h"

#include <algorithm>
#include <vector>

#include "engine/sheet/MergeRule.h"
#include "engine/sheet/PageBreaks.h"
#include "engine/sheet/Selection.h"
#include "engine/xls/Bytes.h"

namespace engine::xls {

namespace {

// Ref8: first row, last row, first column, last column, 16 bits each, 0-based.
RangeRef readRef8(std::string_view data, std::size_t at) {
    // RangeRef takes row1, column1, row2, column2, so the fields at offsets 0, 4, 2 and 6 are read
    // in that order and each is made 1-based.
    return RangeRef{get16(data, at) + 1, get16(data, at + 4) + 1, get16(data, at + 2) + 1,
                    get16(data, at + 6) + 1};
}

// Writes back in the file's order, rows first, 0-based again.
void appendRef8(std::string& out, const RangeRef& r) {
    appendU16(out, static_cast<std::uint32_t>(r.row1 - 1));
    appendU16(out, static_cast<std::uint32_t>(r.row2 - 1));
    appendU16(out, static_cast<std::uint32_t>(r.column1 - 1));
    appendU16(out, static_cast<std::uint32_t>(r.column2 - 1));
}

// RefU: rows of 16 bits, columns of 8.
RangeRef readRefU(std::string_view data, std::size_t at) {
    // The columns are single bytes at offsets 4 and 5; the callers here check that the record
    // holds all 6 bytes before reading.
    return RangeRef{get16(data, at) + 1, static_cast<unsigned char>(data[at + 4]) + 1,
                    get16(data, at + 2) + 1, static_cast<unsigned char>(data[at + 5]) + 1};
}

void appendRefU(std::string& out, const RangeRef& r) {
    appendU16(out, static_cast<std::uint32_t>(r.row1 - 1));
    appendU16(out, static_cast<std::uint32_t>(r.row2 - 1));
    // The columns go back as one byte each, as they were read.
    out.push_back(static_cast<char>(r.column1 - 1));
    out.push_back(static_cast<char>(r.column2 - 1));
}

// A range whose first row or column lies past its last is taken as unreadable, and the record
// holding it is kept as read.
bool ordered(const RangeRef& r) {
    return r.row1 <= r.row2 && r.column1 <= r.column2;
}

// A list of Ref8 (count first) at `at`; nullopt when unreadable.
struct RangeList {
    std::vector<RangeRef> ranges;
    std::size_t end = 0;  // just after the list in the record
};

std::optional<RangeList> readRef8List(std::string_view data, std::size_t at) {
    if (data.size() < at + 2) {
        return std::nullopt;
    }
    RangeList list;
    const std::size_t count = get16(data, at);
    // For instance, a count of 3 at offset 0 ends the list at 2 + 24 = 26.
    list.end = at + 2 + 8 * count;
    if (data.size() < list.end) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const RangeRef r = readRef8(data, at + 2 + 8 * i);
        if (!ordered(r)) {
            return std::nullopt;
        }
        list.ranges.push_back(r);
    }
    return list;
}

void appendRef8List(std::string& out, const std::vector<RangeRef>& ranges) {
    appendU16(out, static_cast<std::uint32_t>(ranges.size()));
    for (const RangeRef& r : ranges) {
        appendRef8(out, r);
    }
}

// Needs at least one range; callers pass the list only after checking that it is not empty.
RangeRef bound(const std::vector<RangeRef>& ranges) {
    RangeRef b = ranges.front();
    for (const RangeRef& r : ranges) {
        b.row1 = std::min(b.row1, r.row1);
        b.column1 = std::min(b.column1, r.column1);
        b.row2 = std::max(b.row2, r.row2);
        b.column2 = std::max(b.column2, r.column2);
    }
    return b;
}

// A view's corner stored as a 0-based row and column at `at`, moved.
void moveCorner(std::string& out, std::size_t at, const Deletions& d, const RangeRef& used,
                std::int64_t rowsFrozen, std::int64_t columnsFrozen) {
    // View corners are stored 0-based and made 1-based for viewCorner, which also takes the used
    // range and the frozen rows and columns; the result is written back in place.
    const CellRef cell{get16(out, at) + 1, get16(out, at + 2) + 1};
    const CellRef moved = viewCorner(cell, d, used, rowsFrozen, columnsFrozen);
    putU16(out, at, static_cast<std::uint32_t>(moved.row - 1));
    putU16(out, at + 2, static_cast<std::uint32_t>(moved.column - 1));
}

}  // namespace

// An unreadable list keeps the record as read. Each merged range is clipped by clipMerge on its
// own, and when none survive nothing is returned; the bytes after the list are kept.
std::optional<std::string> clipMergeCells(std::string_view data, const Deletions& d) {
    const auto list = readRef8List(data, 0);
    if (!list) {
        return std::string(data);
    }
    std::vector<RangeRef> kept;
    for (const RangeRef& r : list->ranges) {
        if (auto merge = clipMerge(r, d)) {
            kept.push_back(*merge);
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string out;
    appendRef8List(out, kept);
    out.append(data.substr(list->end));
    return out;
}

// `header` is the size of what precedes the fields: the bound sits 4 bytes past it and the range
// list 8 bytes after the bound. The kept ranges replace the list, and their bound replaces the
// stored one.
std::optional<std::string> clipConditionalFormat(std::string_view data, std::size_t header,
                                                 const Deletions& d) {
    // ccf, nID, the bounding Ref8, then the ranges.
    const std::size_t boundAt = header + 4;
    const auto list = readRef8List(data, boundAt + 8);
    if (!list) {
        return std::string(data);
    }
    const std::vector<RangeRef> kept = clipRanges(list->ranges, d);
    if (kept.empty()) {
        return std::nullopt;
    }
    const RangeRef b = bound(kept);
    std::string out(data.substr(0, boundAt));
    // A future record header carries the range it applies to when its first
    // flag says so.
    if (header >= 12 && (get16(data, 2) & 0x0001) != 0) {
        std::string ref;
        appendRef8(ref, b);
        // The future header's range at offsets 4 to 12 gets the same new bound.
        out.replace(4, 8, ref);
    }
    appendRef8(out, b);
    appendRef8List(out, kept);
    out.append(data.substr(list->end));
    return out;
}

// The ranges are found by walking past the variable fields before them. Any field running past the
// record, or a list that does not end exactly at the record's end, keeps the record as read.
std::optional<std::string> clipValidation(std::string_view data, const Deletions& d) {
    // Flags, four texts (count, a flag byte for two-byte characters, the
    // characters), two formulas (size, reserved, tokens), then the ranges.
    std::size_t at = 4;
    for (int i = 0; i < 4; ++i) {
        if (data.size() < at + 3) {
            return std::string(data);
        }
        const std::size_t count = get16(data, at);
        const bool wide = (data[at + 2] & 0x01) != 0;
        // For instance, a count of 3 skips 6 bytes with one-byte characters and 9 with two-byte
        // ones.
        at += 3 + (wide ? 2 * count : count);
    }
    for (int i = 0; i < 2; ++i) {
        if (data.size() < at + 4) {
            return std::string(data);
        }
        // Each formula is a 2-byte size, 2 reserved bytes, then that many token bytes.
        at += 4 + get16(data, at);
    }
    const auto list = readRef8List(data, at);
    if (!list || list->end != data.size()) {
        return std::string(data);
    }
    const std::vector<RangeRef> kept = clipRanges(list->ranges, d);
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string out(data.substr(0, at));
    appendRef8List(out, kept);
    return out;
}

// This record is never dropped. The selection is clipped by the Selection overload; its active
// cell, active range index, count and ranges are rewritten, and any bytes after the ranges are
// kept.
std::string clipSelection(std::string_view data, const Deletions& d) {
    // Pane, active row, active column, index of the active range, ranges.
    if (data.size() < 9) {
        return std::string(data);
    }
    // The count is at offset 7, and each range is a 6-byte RefU from offset 9 on.
    const std::size_t count = get16(data, 7);
    if (data.size() < 9 + 6 * count) {
        return std::string(data);
    }
    Selection selection{CellRef{get16(data, 1) + 1, get16(data, 3) + 1}, {}, get16(data, 5)};
    for (std::size_t i = 0; i < count; ++i) {
        const RangeRef r = readRefU(data, 9 + 6 * i);
        if (!ordered(r)) {
            return std::string(data);
        }
        selection.ranges.push_back(r);
    }
    const Selection s = clipSelection(selection, d).selection;
    std::string out(data.substr(0, 9));
    putU16(out, 1, static_cast<std::uint32_t>(s.active.row - 1));
    putU16(out, 3, static_cast<std::uint32_t>(s.active.column - 1));
    putU16(out, 5, static_cast<std::uint32_t>(s.activeRange));
    putU16(out, 7, static_cast<std::uint32_t>(s.ranges.size()));
    for (const RangeRef& r : s.ranges) {
        appendRefU(out, r);
    }
    out.append(data.substr(9 + 6 * count));
    return out;
}

std::string clipWindow(std::string_view data, const Deletions& d, const RangeRef& used) {
    std::string out(data);
    if (data.size() >= 6) {
        // The view's first visible row and column sit at offsets 2 and 4 and are moved with no
        // frozen rows or columns.
        moveCorner(out, 2, d, used, 0, 0);
    }
    return out;
}

// A split in twips (not frozen) puts no bound on the pane's corner.
std::string clipPane(std::string_view data, const Deletions& d, const RangeRef& used, bool frozen) {
    std::string out(data);
    if (data.size() >= 8) {
        // A frozen pane stores the frozen column count at offset 0 and the row count at offset 2;
        // the pane's corner is at offsets 4 and 6.
        const std::int64_t columnsFrozen = frozen ? get16(data, 0) : 0;
        const std::int64_t rowsFrozen = frozen ? get16(data, 2) : 0;
        moveCorner(out, 4, d, used, rowsFrozen, columnsFrozen);
    }
    return out;
}

std::optional<std::string> clipPageBreaks(std::string_view data, bool rows, BiffVersion version,
                                          const Deletions& d) {
    if (data.size() < 2) {
        return std::string(data);
    }
    const std::size_t count = get16(data, 0);
    // A BIFF8 break entry is 6 bytes: the line, then two more fields copied as they are; earlier
    // versions store the line alone.
    const std::size_t size = version == BiffVersion::Biff8 ? 6 : 2;
    if (data.size() < 2 + size * count) {
        return std::string(data);
    }
    const DeletedLines& lines = rows ? d.rows : d.columns;
    std::string kept;
    std::size_t left = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The first line after the break, 0-based: the 1-based number of the
        // line before it.
        const auto moved = moveBreak(get16(data, 2 + size * i), lines);
        // A break for which moveBreak returns nothing is dropped; a kept entry has only its line
        // rewritten.
        if (!moved) {
            continue;
        }
        std::string item(data.substr(2 + size * i, size));
        putU16(item, 0, static_cast<std::uint32_t>(*moved));
        kept.append(item);
        ++left;
    }
    // With no break left nothing is returned; otherwise the count becomes the number of breaks
    // kept.
    if (left == 0) {
        return std::nullopt;
    }
    std::string out;
    appendU16(out, static_cast<std::uint32_t>(left));
    out.append(kept);
    out.append(data.substr(2 + size * count));
    return out;
}

std::optional<std::string> clipColumnInfo(std::string_view data, const Deletions& d) {
    if (data.size() < 4) {
        return std::string(data);
    }
    const std::uint32_t first = get16(data, 0);
    // Columns are 0-based; the last is capped at 255, the sheet's 256th column, so a span running
    // past the sheet still maps.
    const std::uint32_t last = std::min<std::uint32_t>(get16(data, 2), 255);
    if (last < first) {
        return std::string(data);
    }
    // map takes 1-based original columns and returns the first and last current column left in the
    // span, or nothing when every one is deleted. For instance, 0-based columns 10 to 20 with two
    // columns inside deleted and none before become 10 to 18; the rest of the record is copied.
    const auto span = d.columns.map(first + 1, last + 1);
    if (!span) {
        return std::nullopt;
    }
    std::string out(data);
    putU16(out, 0, static_cast<std::uint32_t>(span->first - 1));
    putU16(out, 2, static_cast<std::uint32_t>(span->second - 1));
    return out;
}

std::optional<std::string> clipFeature(std::string_view data, const Deletions& d) {
    // Future record header, feature type, reserved fields, the range count,
    // the size of the feature's data, reserved, the ranges, the data.
    constexpr std::size_t kCount = 19, kRanges = 27;
    if (data.size() < kRanges) {
        return std::string(data);
    }
    // The range count sits at offset 19 and the 8-byte ranges start at offset 27; the size of the
    // feature's data stays as it is, since that data is copied unchanged.
    const std::size_t count = get16(data, kCount);
    if (data.size() < kRanges + 8 * count) {
        return std::string(data);
    }
    std::vector<RangeRef> ranges;
    for (std::size_t i = 0; i < count; ++i) {
        const RangeRef r = readRef8(data, kRanges + 8 * i);
        if (!ordered(r)) {
            return std::string(data);
        }
        ranges.push_back(r);
    }
    const std::vector<RangeRef> kept = clipRanges(ranges, d);
    if (kept.empty()) {
        return std::nullopt;
    }
    std::string out(data.substr(0, kRanges));
    // Only the count changes in the fixed part; the kept ranges, then the feature's data, follow
    // it.
    putU16(out, kCount, static_cast<std::uint32_t>(kept.size()));
    for (const RangeRef& r : kept) {
        appendRef8(out, r);
    }
    out.append(data.substr(kRanges + 8 * count));
    return out;
}

// The record's first 6 bytes are one RefU, clipped as a whole by clipRange. Nothing is returned
// when it is gone; otherwise the rest of the record follows it unchanged.
std::optional<std::string> clipFormulaRange(std::string_view data, const Deletions& d) {
    if (data.size() < 6) {
        return std::string(data);
    }
    const RangeRef r = readRefU(data, 0);
    if (!ordered(r)) {
        return std::string(data);
    }
    const auto c = clipRange(r, d);
    if (!c) {
        return std::nullopt;
    }
    std::string out;
    appendRefU(out, *c);
    out.append(data.substr(6));
    return out;
}

}  // namespace engine::xls
