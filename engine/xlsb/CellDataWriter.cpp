// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/CellDataWriter.h"

#include "engine/core/Limits.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {

std::optional<std::string> CellDataWriter::row(const Record& record) {
    const std::int64_t number = readRowHeader(record.data).row;
    // lastRow_ is set even for a deleted row, and dropRow_ tells the caller to drop every record
    // up to the next row header.
    lastRow_ = number;
    dropRow_ = rows_.isDeleted(number);
    if (dropRow_) {
        return std::nullopt;
    }
    // Reset per kept row so its first short cell counts as column 1 (0 + 1).
    lastOriginalColumn_ = lastWrittenColumn_ = 0;
    const std::int64_t now = rows_.toCurrent(number);
    // An unchanged number with no column deletions keeps the stored bytes, header form included.
    if (now == number && columns_.empty()) {
        return std::string(record.raw);
    }
    std::string data(record.data);
    // The first field is the 0-based row: if toCurrent gives 8, the field gets 7.
    putU32(data, 0, static_cast<std::uint32_t>(now - 1));
    return encodeRecord(rt::RowHdr, columns_.empty() ? data : spans(std::move(data)));
}

// The row's column spans must not name deleted columns.
std::string CellDataWriter::spans(std::string data) const {
    // The count is at offset 13 and the spans start at 17, so shorter data has no span list and
    // passes on as is.
    if (data.size() < 17) {
        return data;
    }
    const std::uint32_t count = readU32(data, 13, "column spans");
    // A count that does not match the data's size exactly leaves the spans unchanged.
    if (data.size() != 17 + std::size_t{count} * 8) {
        return data;
    }
    std::string kept;
    std::uint32_t left = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t first = readU32(data, 17 + i * 8, "column span");
        const std::uint32_t last = readU32(data, 21 + i * 8, "column span");
        // A malformed span is dropped from the rewritten list.
        if (first > last || last >= kMaxColumns) {
            continue;
        }
        // map answers the surviving 1-based span, or nothing when every column of it is deleted;
        // such a span is left out and the count shrinks.
        if (const auto span = columns_.map(first + 1, last + 1)) {
            appendU32(kept, static_cast<std::uint32_t>(span->first - 1));
            appendU32(kept, static_cast<std::uint32_t>(span->second - 1));
            ++left;
        }
    }
    data.resize(13);
    appendU32(data, left);
    return data + kept;
}

std::optional<std::string> CellDataWriter::cell(const Record& record) {
    const bool isShort = isShortCell(record.type);
    // A short cell stands one past the previous original column.
    const std::int64_t original = isShort ? lastOriginalColumn_ + 1 : cellColumn(record.data);
    // Updated before the deletion check, so a deleted cell still advances the count for a short
    // cell after it.
    lastOriginalColumn_ = original;
    if (columns_.isDeleted(original)) {
        return std::nullopt;
    }
    const std::int64_t now = columns_.toCurrent(original);
    const std::int64_t previous = lastWrittenColumn_;
    // Only kept cells move lastWrittenColumn_. With column 2 deleted, a full cell at 2 goes and a
    // short cell at 3 maps to 2; the previous kept column is 0, so 2 is not 0 + 1 and the cell is
    // rewritten as a full one.
    lastWrittenColumn_ = now;
    if ((isShort && now == previous + 1) || (!isShort && now == original)) {
        return std::string(record.raw);
    }
    std::string data;
    if (isShort) {
        // A full cell's data is the short cell's data with the 0-based column in front.
        appendU32(data, static_cast<std::uint32_t>(now - 1));
        data.append(record.data);
        return encodeRecord(fullCellType(record.type), data);
    }
    data = record.data;
    putU32(data, 0, static_cast<std::uint32_t>(now - 1));
    return encodeRecord(record.type, data);
}

}  // namespace engine::xlsb
