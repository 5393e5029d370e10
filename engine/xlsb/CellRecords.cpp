// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/CellRecords.h"

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {

std::int64_t cellColumn(std::string_view data) {
    const std::uint32_t column = readU32(data, 0, "cell column");
    // Stored 0-based, so a value of kMaxColumns is already past the last column; the result is
    // 1-based.
    if (column >= kMaxColumns) {
        throw EngineError(ErrorKind::DamagedPart, "a cell beyond column XFD");
    }
    return std::int64_t{column} + 1;
}

RowHeader readRowHeader(std::string_view data) {
    const std::uint32_t row = readU32(data, 0, "row number");
    if (row >= kMaxRows) {
        throw EngineError(ErrorKind::DamagedPart, "a row beyond row " + std::to_string(kMaxRows));
    }
    // The flags byte is at offset 11, so a header needs at least 12 bytes.
    if (data.size() < 12) {
        throw EngineError(ErrorKind::DamagedPart, "a row record too short for its flags");
    }
    const auto flags = static_cast<unsigned char>(data[11]);
    // Any one of these three bits marks the row as formatted.
    const bool hidden = flags & 0x10, customHeight = flags & 0x20, hasFormat = flags & 0x40;
    return RowHeader{std::int64_t{row} + 1, hidden || customHeight || hasFormat};
}

std::optional<RangeRef> tryRange(std::string_view data, std::size_t at) {
    // Checking `at` first keeps data.size() - at from wrapping around.
    if (at > data.size() || data.size() - at < 16) {
        return std::nullopt;
    }
    const std::uint32_t r1 = readU32(data, at, "range"), r2 = readU32(data, at + 4, "range");
    const std::uint32_t c1 = readU32(data, at + 8, "range"), c2 = readU32(data, at + 12, "range");
    // Swapped corners or a corner past the sheet give nothing, so the caller either passes the
    // record on or throws.
    if (r1 > r2 || c1 > c2 || r2 >= kMaxRows || c2 >= kMaxColumns) {
        return std::nullopt;
    }
    // Stored fields 0, 4, 1, 2 (first row, last row, first column, last column) give RangeRef{1,
    // 2, 5, 3}, in the order row1, column1, row2, column2.
    return RangeRef{std::int64_t{r1} + 1, std::int64_t{c1} + 1, std::int64_t{r2} + 1,
                    std::int64_t{c2} + 1};
}

RangeRef readRange(std::string_view data, std::size_t at) {
    const auto range = tryRange(data, at);
    if (!range) {
        throw EngineError(ErrorKind::DamagedPart,
                          "a range beyond the sheet's limits or with its corners swapped");
    }
    return *range;
}

void writeRange(std::string& data, std::size_t at, const RangeRef& range) {
    // Overwrites the 16 bytes at `at` in stored order, 0-based; callers make room first, as
    // encodeRangeList does by appending zero bytes.
    putU32(data, at, static_cast<std::uint32_t>(range.row1 - 1));
    putU32(data, at + 4, static_cast<std::uint32_t>(range.row2 - 1));
    putU32(data, at + 8, static_cast<std::uint32_t>(range.column1 - 1));
    putU32(data, at + 12, static_cast<std::uint32_t>(range.column2 - 1));
}

}  // namespace engine::xlsb
