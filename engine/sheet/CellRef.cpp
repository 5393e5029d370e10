// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/CellRef.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Limits.h"

namespace engine {

// Bijective base 26 with no zero digit: "AB" is 1*26+2 = 28 and "XFD" is 24*676+6*26+4 = 16384.
// More than three letters is refused before the loop, so the sum cannot overflow.
std::int64_t parseColumn(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) {
        return 0;
    }
    std::int64_t column = 0;
    for (char ch : letters) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
        if (ch < 'A' || ch > 'Z') {
            return 0;
        }
        column = column * 26 + (ch - 'A' + 1);
    }
    // Past kMaxColumns answers 0, the same as malformed input.
    return column <= kMaxColumns ? column : 0;
}

// Inverse of parseColumn: 28 gives rest 1 ('B'), then column 1 gives rest 0 ('A'), so "AB". Zero
// or a negative number gives an empty string.
std::string columnName(std::int64_t column) {
    std::string name;
    while (column > 0) {
        const auto rest = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

std::optional<CellRef> parseCell(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        ++i;
    }
    const std::int64_t column = parseColumn(text.substr(0, i));
    // A leading '$' leaves no letters and column 0; letters with nothing after them, or more than
    // seven characters after them, are refused here.
    if (column == 0 || i == text.size() || i + 7 < text.size()) {
        return std::nullopt;
    }
    // Unsigned, so neither sign is taken; at most seven digits cannot overflow.
    std::uint64_t row = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data() + i, end, row);
    // The digits must run to the end: "A1x" and "A0" fail, while "A01" is read as row 1.
    if (parsed.ec != std::errc{} || parsed.ptr != end || row < 1 ||
        row > static_cast<std::uint64_t>(kMaxRows)) {
        return std::nullopt;
    }
    return CellRef{static_cast<std::int64_t>(row), column};
}

std::string cellName(std::int64_t row, std::int64_t column) {
    return columnName(column) + std::to_string(row);
}

std::optional<RangeRef> parseRange(std::string_view text) {
    const auto colon = text.find(':');
    // With no colon, substr(0, npos) is the whole text and the range is one cell; a second colon
    // makes the second parse fail.
    const auto first = parseCell(text.substr(0, colon));
    if (!first) {
        return std::nullopt;
    }
    CellRef second = *first;
    if (colon != std::string_view::npos) {
        const auto parsed = parseCell(text.substr(colon + 1));
        if (!parsed) {
            return std::nullopt;
        }
        second = *parsed;
    }
    // Corners are sorted per axis: "C9:A1" gives rows 1..9, columns 1..3.
    return RangeRef{std::min(first->row, second.row), std::min(first->column, second.column),
                    std::max(first->row, second.row), std::max(first->column, second.column)};
}

std::string rangeName(const RangeRef& range) {
    std::string name = cellName(range.row1, range.column1);
    // A single cell is written without a colon, so "A1:A1" comes back as "A1".
    if (range.row1 != range.row2 || range.column1 != range.column2) {
        name += ':' + cellName(range.row2, range.column2);
    }
    return name;
}

std::optional<std::vector<RangeRef>> parseRangeList(std::string_view text) {
    std::vector<RangeRef> ranges;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of spaces are skipped; empty or all-space text yields an empty list, not nullopt.
        // Only ' ' separates, so a tab stays inside an item and fails it.
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        auto end = text.find(' ', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const auto range = parseRange(text.substr(pos, end - pos));
        if (!range) {
            return std::nullopt;
        }
        ranges.push_back(*range);
        pos = end;
    }
    return ranges;
}

std::string rangeListName(const std::vector<RangeRef>& ranges) {
    std::string text;
    for (const auto& range : ranges) {
        // One space between items; an empty list gives "".
        if (!text.empty()) {
            text += ' ';
        }
        text += rangeName(range);
    }
    return text;
}

}  // namespace engine
