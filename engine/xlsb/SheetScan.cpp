// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/SheetScan.h"

#include <algorithm>

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/sheet/ExtentBuilder.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// `first` is where the locked flag sits in the data. The column and row deletion flags are the
// tenth and eleventh 32-bit words from there. Deletion counts as protected only when the sheet is
// locked and that flag is zero.
void readProtection(const Record& record, std::size_t first, SheetExtent& extent) {
    // The flags after fLocked say what stays allowed on a protected sheet.
    const bool locked = readU32(record.data, first, "protection") != 0;
    const bool deleteColumns = readU32(record.data, first + 9 * 4, "protection") != 0;
    const bool deleteRows = readU32(record.data, first + 10 * 4, "protection") != 0;
    extent.columnDeletionProtected = locked && !deleteColumns;
    extent.rowDeletionProtected = locked && !deleteRows;
}

void readColumnInfo(const Record& record, SheetExtent& extent) {
    const std::uint32_t first = readU32(record.data, 0, "column definition");
    const std::uint32_t last = readU32(record.data, 4, "column definition");
    // For example, first 0 and last 2 with a nonzero style give formatted columns 1 to 3. A last
    // column at kMaxColumns or beyond is damage.
    if (first > last || last >= kMaxColumns) {
        throw EngineError(ErrorKind::DamagedPart,
                          "a column definition beyond column XFD or with "
                          "its first column after its last");
    }
    if (readU32(record.data, 12, "column style") != 0) {
        extent.formattedColumns.push_back({std::int64_t{first} + 1, std::int64_t{last} + 1});
    }
}

}  // namespace

// Every byte kept in the tail is charged to `held` before it is appended.
SheetScan scanSheet(RecordReader& reader, MemoryBudget& held) {
    SheetScan scan;
    ExtentBuilder rows(scan.extent);
    Record record;
    if (!reader.next(record) || record.type != rt::BeginSheet) {
        throw EngineError(ErrorKind::DamagedPart, "the part is not a worksheet", reader.part(), 0);
    }
    // Head lasts until the first BeginSheetData outside any block, Data until its EndSheetData,
    // and Tail after that.
    enum { Head, Data, Tail } phase = Head;
    int nested = 0;  // future-record and alternate-content blocks around the record
    while (reader.next(record)) {
        try {
            // The tail is appended before the nesting checks below, so block markers and records
            // nested in the tail are kept too. The EndSheetData that ends the data becomes the
            // tail's first record.
            if (phase == Tail ||
                (phase == Data && nested == 0 && record.type == rt::EndSheetData)) {
                held.take(record.raw.size());
                scan.tail.append(record.raw);
            }
            if (record.type == rt::FrtBegin || record.type == rt::AcBegin) {
                ++nested;
                continue;
            }
            if (record.type == rt::FrtEnd || record.type == rt::AcEnd) {
                nested = std::max(0, nested - 1);
                continue;
            }
            // Nothing inside a block is read.
            if (nested > 0) {
                continue;
            }
            if (phase == Head && record.type == rt::BeginSheetData) {
                phase = Data;
            } else if (phase == Data && record.type == rt::EndSheetData) {
                phase = Tail;
            } else if (phase == Data && record.type == rt::RowHdr) {
                const RowHeader header = readRowHeader(record.data);
                rows.rowStart(header.row, header.formatted);
            } else if (phase == Data && isCell(record.type)) {
                // A short cell takes the column the builder gives after the previous cell; other
                // cells carry their own column.
                const std::int64_t column =
                    isShortCell(record.type) ? rows.nextColumn() : cellColumn(record.data);
                rows.cell(column, !isBlankCell(record.type));
            } else if (phase == Data &&
                       (record.type == rt::ShrFmla || record.type == rt::ArrFmla)) {
                // Shared and array formula ranges are reported to the builder only inside the cell
                // data.
                rows.formulaRange(readRange(record.data, 0));
            } else if (record.type == rt::ColInfo) {
                readColumnInfo(record, scan.extent);
            } else if (record.type == rt::SheetProtection) {
                readProtection(record, 2, scan.extent);
            } else if (record.type == rt::SheetProtectionIso) {
                readProtection(record, 4, scan.extent);
            } else if (record.type == rt::ListPart) {
                // A null relationship id names no table part.
                std::size_t at = 0;
                if (auto id = readNullableWideString(record.data, at, "table relationship")) {
                    scan.tableRelationshipIds.push_back(std::move(*id));
                }
            }
        } catch (const EngineError& e) {
            // An error that already carries a location is rethrown as it is. Otherwise it gets the
            // part and this record's offset.
            if (!e.where().empty()) {
                throw;
            }
            throw EngineError(e.kind(), e.reason(), reader.part(), record.offset);
        }
    }
    // Reaching the end before the cell data opens or closes is damage, so a returned scan always
    // reached Tail.
    if (phase == Head) {
        throw EngineError(ErrorKind::DamagedPart, "the worksheet has no cell data", reader.part());
    }
    if (phase == Data) {
        throw EngineError(ErrorKind::DamagedPart, "the worksheet ends inside its cell data",
                          reader.part());
    }
    // The builder is finished before its last row is read for lastRowRecord.
    rows.finish();
    scan.lastRowRecord = rows.lastRow();
    return scan;
}

SheetScan scanSheet(RecordReader& reader) {
    // A sheet read alone gets a fresh budget of the full limit.
    MemoryBudget held(kMaxHeldOutsideCells);
    return scanSheet(reader, held);
}

}  // namespace engine::xlsb
