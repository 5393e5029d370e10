// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/StreamLayout.h"

#include <algorithm>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/Utf16.h"
#include "engine/core/EngineError.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/RecordTypes.h"

namespace engine::xls {
namespace {

// Charts and other objects embed substreams of their own; real files nest
// one level, so a deep nesting is damage, not content.
constexpr int kMaxNesting = 8;

// The substream type that readVersion demands in the first BOF's data at offset 2; a BOF naming
// any other type is reported as damage.
constexpr std::uint16_t kGlobals = 0x0005;

// A sheet name: 8-bit characters (Excel 5 and compressed Excel 97 names;
// read as Latin-1) or UTF-16.
std::string decodeName(std::string_view chars, bool wide) {
    // Wide names go through the UTF-16LE decoder. Otherwise each byte goes to appendUtf8 as its
    // own code point. The cast through unsigned char keeps bytes 0x80 to 0xFF from turning
    // negative.
    if (wide) {
        return utf16leToUtf8(chars);
    }
    std::string out;
    for (char ch : chars) {
        appendUtf8(out, static_cast<unsigned char>(ch));
    }
    return out;
}

// The record data holds a 4-byte substream position, a visibility byte, a type byte and a one-byte
// character count. In BIFF8 an options byte follows, whose low bit chooses UTF-16. The name's
// characters come last.
SheetEntry readBoundSheet(const Record& record, BiffVersion version, const std::string& where) {
    requireSize(record, 7, "sheet list (BoundSheet)", where);
    SheetEntry entry;
    // record.offset is the start of the 4-byte record header, so this skips the header to the u32
    // position. rewriteStream later overwrites that field with the sheet's new position.
    entry.positionField = record.offset + 4;
    const ByteReader data(record.data);
    entry.begin = data.u32At(0);
    // Only the low two bits are kept, so visibility is always 0 to 3.
    entry.visibility = static_cast<std::uint8_t>(record.data[4] & 0x03);
    entry.type = static_cast<std::uint8_t>(record.data[5]);
    // The count is in characters, not bytes: 5 wide characters take 10 bytes.
    const std::size_t count = static_cast<unsigned char>(record.data[6]);
    std::size_t at = 7;
    bool wide = false;
    if (version == BiffVersion::Biff8) {
        requireSize(record, 8, "sheet list (BoundSheet)", where);
        wide = (record.data[7] & 0x01) != 0;
        at = 8;
    }
    const std::size_t bytes = wide ? 2 * count : count;
    // requireSize has already guaranteed at least `at` bytes, so this subtraction cannot wrap.
    // Comparing the remainder avoids overflowing `at + bytes`.
    if (record.data.size() - at < bytes) {
        throw EngineError(ErrorKind::DamagedPart, "a sheet name runs past its record", where,
                          record.offset);
    }
    entry.name = decodeName(record.data.substr(at, bytes), wide);
    return entry;
}

BiffVersion readVersion(const Record& bof, const std::string& where) {
    // These older BOF types are tested before the general BOF check. That way an Excel 2 to 4 file
    // gets UnsupportedFormat rather than DamagedPart.
    if (bof.type == 0x0009 || bof.type == 0x0209 || bof.type == 0x0409) {
        throw EngineError(ErrorKind::UnsupportedFormat,
                          "an Excel 2, 3 or 4 workbook; only Excel 5 and later can be reduced",
                          where, bof.offset);
    }
    // Four data bytes are needed: the version at offset 0 and the substream type at offset 2.
    if (bof.type != rt::Bof || bof.data.size() < 4) {
        throw EngineError(ErrorKind::DamagedPart, "the stream does not begin with a BOF record",
                          where, bof.offset);
    }
    const ByteReader data(bof.data);
    const std::uint16_t version = data.u16At(0);
    if (data.u16At(2) != kGlobals) {
        throw EngineError(ErrorKind::DamagedPart,
                          "the stream does not begin with the workbook globals", where, bof.offset);
    }
    if (version == 0x0600) {
        return BiffVersion::Biff8;
    }
    // Any other version is rejected and shown in decimal, so 0x0700 appears as 1792.
    if (version == 0x0500) {
        return BiffVersion::Biff5;
    }
    throw EngineError(ErrorKind::UnsupportedFormat,
                      "a binary workbook of an unknown version (" + std::to_string(version) +
                          "); only Excel 5 to 2003 workbooks can be reduced",
                      where, bof.offset);
}

}  // namespace

// Each BOF opens a level and each EOF closes one. The result is the end of the EOF that brings the
// depth back to zero. For BOF, BOF (chart), EOF, EOF the depths run 1, 2, 1, 0, so the chart's EOF
// does not end the sheet.
std::size_t substreamEnd(std::string_view stream, std::size_t begin, const std::string& where) {
    RecordReader reader(stream, begin, where);
    Record record;
    int depth = 0;
    while (reader.next(record)) {
        if (record.type == rt::Bof) {
            if (++depth > kMaxNesting) {
                throw EngineError(ErrorKind::DamagedPart, "BOF records are nested too deeply",
                                  where, record.offset);
            }
        } else if (record.type == rt::Eof) {
            if (--depth == 0) {
                return record.end();
            }
        } else if (depth == 0) {
            throw EngineError(ErrorKind::DamagedPart, "a sheet does not begin with a BOF record",
                              where, record.offset);
        }
    }
    throw EngineError(ErrorKind::DamagedPart, "a sheet has no EOF record before the stream ends",
                      where, begin);
}

StreamLayout readLayout(std::string_view stream, const std::string& where) {
    if (stream.empty()) {
        throw EngineError(ErrorKind::DamagedPart, "the workbook stream is empty", where);
    }
    RecordReader reader(stream, 0, where);
    Record record;
    // readVersion rejects this first record unless it is a globals BOF of Excel 5 or BIFF8.
    reader.next(record);
    StreamLayout layout;
    layout.version = readVersion(record, where);
    // The globals are walked up to their EOF, collecting every BoundSheet. A nested BOF and a
    // FilePass record both stop the open.
    while (true) {
        if (!reader.next(record)) {
            throw EngineError(ErrorKind::DamagedPart,
                              "the workbook globals have no EOF record before the stream ends",
                              where, stream.size());
        }
        if (record.type == rt::Eof) {
            layout.globalsEnd = record.end();
            break;
        }
        if (record.type == rt::Bof) {
            throw EngineError(ErrorKind::DamagedPart,
                              "a BOF record inside the workbook globals (BOF and EOF out of order)",
                              where, record.offset);
        }
        // FilePass marks the workbook as encrypted, so it is refused with the same message as an
        // encrypted OOXML package.
        if (record.type == rt::FilePass) {
            throw EngineError(ErrorKind::PasswordProtected, kEncrypted);
        }
        if (record.type == rt::BoundSheet) {
            layout.sheets.push_back(readBoundSheet(record, layout.version, where));
        }
    }
    // In stream order, each sheet's records are walked only once it is known
    // not to begin inside the sheet before it, so a sheet list pointing many
    // times into one sheet costs no more than reading the stream.
    std::vector<SheetEntry*> order;
    // These pointers stay valid because layout.sheets no longer grows.
    for (SheetEntry& sheet : layout.sheets) {
        order.push_back(&sheet);
    }
    std::sort(order.begin(), order.end(),
              [](const SheetEntry* a, const SheetEntry* b) { return a->begin < b->begin; });
    std::size_t previousEnd = layout.globalsEnd;
    const SheetEntry* previous = nullptr;
    for (SheetEntry* sheet : order) {
        // Sorted by begin, each sheet need only be checked against the end of the one before. With
        // A at 100 to 500 and B beginning at 300, this throws. Two entries with the same position
        // also throw here.
        if (previous && sheet->begin < previousEnd) {
            throw EngineError(
                ErrorKind::DamagedPart,
                "sheets \"" + previous->name + "\" and \"" + sheet->name + "\" share their records",
                where, sheet->begin);
        }
        // The position must lie after the globals and leave at least 8 bytes: the 4-byte header
        // plus version and type. A BOF type must be there, with a declared size of at least 4 so
        // the substream type lies inside the record. The error points at the BoundSheet field.
        if (sheet->begin < layout.globalsEnd || sheet->begin >= stream.size() ||
            stream.size() - sheet->begin < 8 || ByteReader(stream).u16At(sheet->begin) != rt::Bof ||
            ByteReader(stream).u16At(sheet->begin + 2) < 4) {
            throw EngineError(ErrorKind::DamagedPart,
                              "the sheet list points sheet \"" + sheet->name +
                                  "\" at a position where no sheet begins",
                              where, sheet->positionField);
        }
        // The substream type is at data offset 2, that is, 6 bytes past the BOF header start.
        sheet->substreamType = ByteReader(stream).u16At(sheet->begin + 6);
        sheet->end = substreamEnd(stream, sheet->begin, where);
        previousEnd = sheet->end;
        previous = sheet;
    }
    return layout;
}

}  // namespace engine::xls
