#include "engine/xlsb/RangeList.h"

#include "engine/core/DeletedLines.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"

namespace engine::xlsb {

std::optional<RangeList> readRangeList(std::string_view data, std::size_t at) {
    if (at > data.size() || data.size() - at < 4) {
        return std::nullopt;
    }
    const std::uint32_t count = readU32(data, at, "range count");
    if (count > (data.size() - at - 4) / 16) {
        return std::nullopt;
    }
    RangeList list;
    list.ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto range = tryRange(data, at + 4 + std::size_t{i} * 16);
        if (!range) {
            return std::nullopt;
        }
        list.ranges.push_back(*range);
    }
    list.end = at + 4 + std::size_t{count} * 16;
    return list;
}

std::string encodeRangeList(const std::vector<RangeRef>& ranges) {
    std::string out;
    appendU32(out, static_cast<std::uint32_t>(ranges.size()));
    for (const RangeRef& range : ranges) {
        out.append(16, '\0');
        writeRange(out, out.size() - 16, range);
    }
    return out;
}

std::optional<RangeRef> clipRange(const RangeRef& range, const DeletedLines& rows,
                                  const DeletedLines& columns) {
    const auto rowSpan = rows.map(range.row1, range.row2);
    const auto columnSpan = columns.map(range.column1, range.column2);
    if (!rowSpan || !columnSpan) {
        return std::nullopt;
    }
    return RangeRef{rowSpan->first, columnSpan->first, rowSpan->second, columnSpan->second};
}

std::vector<RangeRef> clipRanges(const std::vector<RangeRef>& ranges, const DeletedLines& rows,
                                 const DeletedLines& columns) {
    std::vector<RangeRef> kept;
    for (const RangeRef& range : ranges) {
        if (auto clipped = clipRange(range, rows, columns)) {
            kept.push_back(*clipped);
        }
    }
    return kept;
}

}  // namespace engine::xlsb
