// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/RangeList.h"

#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"

namespace engine::xlsb {

std::optional<RangeList> readRangeList(std::string_view data, std::size_t at) {
    // Checking `at` first keeps data.size() - at from wrapping.
    if (at > data.size() || data.size() - at < 4) {
        return std::nullopt;
    }
    const std::uint32_t count = readU32(data, at, "range count");
    // The count is checked against the room left before reserve, so a claimed count cannot force a
    // large allocation: 40 bytes after the count allow at most 2 ranges.
    if (count > (data.size() - at - 4) / 16) {
        return std::nullopt;
    }
    RangeList list;
    list.ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto range = tryRange(data, at + 4 + std::size_t{i} * 16);
        // A single malformed range fails the whole list.
        if (!range) {
            return std::nullopt;
        }
        list.ranges.push_back(*range);
    }
    // Callers use `end` to copy the bytes that follow the list.
    list.end = at + 4 + std::size_t{count} * 16;
    return list;
}

std::string encodeRangeList(const std::vector<RangeRef>& ranges) {
    std::string out;
    appendU32(out, static_cast<std::uint32_t>(ranges.size()));
    for (const RangeRef& range : ranges) {
        // Zero bytes are appended first so writeRange has 16 bytes to overwrite.
        out.append(16, '\0');
        writeRange(out, out.size() - 16, range);
    }
    return out;
}

}  // namespace engine::xlsb
