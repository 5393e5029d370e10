// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/SheetReferences.h"

#include <algorithm>

#include "engine/core/EngineError.h"
#include "engine/deep/FormatConsolidation.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// A cell's style is the low 24 bits of the word after its column (short
// cells have no column); the high byte holds flags.
constexpr std::uint32_t kStyleBits = 0xFFFFFF;
// A row's format counts only when this flag of its twelfth byte is set.
constexpr unsigned char kRowFormatted = 0x40;

enum class Field { None, CellStyle, RowFormat, ColumnFormat };

struct Number {
    Field field = Field::None;
    std::size_t at = 0;  // in the record's data
};

Number formatNumber(const Record& record) {
    if (isCell(record.type)) {
        return {Field::CellStyle, isShortCell(record.type) ? 0u : 4u};
    }
    if (record.type == rt::RowHdr) {
        return {Field::RowFormat, 4};
    }
    if (record.type == rt::ColInfo) {
        return {Field::ColumnFormat, 12};
    }
    return {};
}

// Where a shared-string cell names its entry; 0 when the record is none.
std::size_t stringNumberAt(std::uint32_t type) {
    return type == rt::CellIsst ? 8 : type == rt::ShortIsst ? 4 : 0;
}

bool rowFormatted(const Record& record) {
    return record.data.size() > 11 && (static_cast<unsigned char>(record.data[11]) & kRowFormatted);
}

std::uint32_t formatOf(const Record& record, const Number& n) {
    const std::uint32_t value = readU32(record.data, n.at, "cell format");
    return n.field == Field::CellStyle ? value & kStyleBits : value;
}

void readOne(const Record& record, const std::string& part, SheetReferences& into) {
    // A cell's own rich text: its runs may name any font by number.
    if (record.type == rt::CellRString) {
        into.fontsNamedByText = kEveryFont;
    } else if (record.type == rt::PhoneticInfo) {
        // Its font number is the record's first 16 bits; a record too short
        // for it leaves no font knowingly unnamed.
        const std::int64_t below =
            record.data.size() < 2
                ? kEveryFont
                : std::int64_t{static_cast<unsigned char>(record.data[0]) |
                               (static_cast<unsigned char>(record.data[1]) << 8)} +
                      1;
        into.fontsNamedByText = std::max(into.fontsNamedByText, below);
    }
    if (const Number n = formatNumber(record); n.field != Field::None) {
        const std::uint32_t format = formatOf(record, n);
        if (format < into.formats.size()) {
            into.formats[format] = true;
        } else if ((n.field != Field::RowFormat || rowFormatted(record)) &&
                   into.formatsNotUnderstood.empty()) {
            // A row's stale number with its flag clear shows nothing.
            into.formatsNotUnderstood = "a cell, row or column in " + part + " names cell format " +
                                        std::to_string(format) +
                                        ", which the workbook does not hold";
        }
    }
    if (const std::size_t at = stringNumberAt(record.type)) {
        const std::uint32_t entry = readU32(record.data, at, "shared string");
        ++into.stringReferences;
        if (entry < into.strings.size()) {
            into.strings[entry] = true;
        } else if (into.stringsNotUnderstood.empty()) {
            into.stringsNotUnderstood = "a cell in " + part + " names shared string " +
                                        std::to_string(entry) +
                                        ", which the workbook does not hold";
        }
    }
}

std::string renumbered(const Record& record, const std::vector<std::int64_t>* formatMap,
                       const std::vector<std::int64_t>* stringMap) {
    const Number n = formatMap ? formatNumber(record) : Number{};
    const std::size_t stringAt = stringMap ? stringNumberAt(record.type) : 0;
    std::string out(record.raw);
    const std::size_t data = record.raw.size() - record.data.size();
    if (n.field != Field::None) {
        const std::uint32_t old = formatOf(record, n);
        // Only a row's stale number lies past the table, and it stays as it was.
        if (old < formatMap->size()) {
            const auto mapped = static_cast<std::uint32_t>((*formatMap)[old]);
            const std::uint32_t word = readU32(record.data, n.at, "cell format");
            putU32(out, data + n.at,
                   n.field == Field::CellStyle ? (word & ~kStyleBits) | mapped : mapped);
        }
    }
    if (stringAt) {
        const std::uint32_t old = readU32(record.data, stringAt, "shared string");
        putU32(out, data + stringAt, static_cast<std::uint32_t>((*stringMap)[old]));
    }
    return out;
}

// Records inside a future-record block are numbered on their own (a type that
// is a cell elsewhere is something else there); none of them names a cell
// format or shared string, so they pass unread.
class FutureBlocks {
  public:
    // True for a record to pass unread.
    bool skip(const Record& record) {
        if (record.type == rt::FrtBegin) {
            ++depth_;
        } else if (record.type == rt::FrtEnd) {
            depth_ = depth_ > 0 ? depth_ - 1 : 0;
            return true;
        }
        return depth_ > 0;
    }

  private:
    int depth_ = 0;
};

}  // namespace

void readSheetReferences(ByteSource source, const std::string& partName, SheetReferences& into) {
    RecordReader reader(std::move(source), partName);
    Record record;
    FutureBlocks future;
    while (reader.next(record)) {
        if (future.skip(record)) {
            continue;
        }
        try {
            readOne(record, reader.part(), into);
        } catch (const EngineError& e) {
            throw EngineError(e.kind(), e.reason(), reader.part(), record.offset);
        }
    }
}

void writeRenumberedSheet(ByteSource source, const std::string& partName,
                          const std::vector<std::int64_t>* formatMap,
                          const std::vector<std::int64_t>* stringMap,
                          const std::function<void(std::string_view)>& write) {
    RecordReader reader(std::move(source), partName);
    Record record;
    FutureBlocks future;
    while (reader.next(record)) {
        if (future.skip(record)) {
            write(record.raw);
            continue;
        }
        try {
            const bool touches = (formatMap && formatNumber(record).field != Field::None) ||
                                 (stringMap && stringNumberAt(record.type));
            if (touches) {
                write(renumbered(record, formatMap, stringMap));
            } else {
                write(record.raw);
            }
        } catch (const EngineError& e) {
            throw EngineError(e.kind(), e.reason(), reader.part(), record.offset);
        }
    }
}

}  // namespace engine::xlsb
