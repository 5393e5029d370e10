// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/TablePart.h"

#include "engine/core/EngineError.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/CoordinateRecords.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// Where the table's range lies in the records that carry one.
std::optional<std::size_t> rangeOffset(std::uint32_t type) {
    if (type == rt::BeginList || type == rt::BeginAFilter) {
        return 0;
    }
    if (type == rt::BeginSortState) {
        return 2;
    }
    return std::nullopt;
}

}  // namespace

TableExtent readTable(std::string_view part, const std::string& partName) {
    RecordReader reader(part, partName);
    Record record;
    if (!reader.next(record) || record.type != rt::BeginList) {
        throw EngineError(ErrorKind::DamagedPart, "the table part does not begin a table", partName,
                          0);
    }
    try {
        TableExtent table;
        table.ref = readRange(record.data, 0);
        table.headerRows = static_cast<int>(readU32(record.data, 24, "header rows") != 0);
        table.totalsRows = static_cast<int>(readU32(record.data, 28, "totals rows") != 0);
        std::size_t at = 64;  // past the range, counts, flags and formats
        // Both names may be the null string, which applications write for
        // a table they name by its display name alone.
        table.name = readNullableWideString(record.data, at, "table name").value_or("");
        if (at + 4 <= record.data.size()) {
            // The name users see, when the table has one apart from its own.
            auto shown = readNullableWideString(record.data, at, "table display name");
            if (shown && !shown->empty()) {
                table.name = std::move(*shown);
            }
        }
        return table;
    } catch (const EngineError& e) {
        throw EngineError(e.kind(), e.reason(), partName, record.offset);
    }
}

std::string rewriteTable(std::string_view part, const std::string& partName,
                         const DeletedLines& rows, const DeletedLines& columns) {
    RecordReader reader(part, partName);
    std::string out;
    Record record;
    while (reader.next(record)) {
        const auto at = rangeOffset(record.type);
        const std::string data =
            at ? clipTableRange(record.data, *at, SheetDeletions{rows, columns}) : std::string();
        if (!at || data == record.data) {
            out.append(record.raw);
            continue;
        }
        out += encodeRecord(record.type, data);
    }
    return out;
}

}  // namespace engine::xlsb
