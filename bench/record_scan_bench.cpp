// SPDX-License-Identifier: Apache-2.0
// Throughput of the .xlsb and .xls sheet scans alone, over records held in
// memory (no inflating, no compound file), one sheet per record kind: every
// kind of cell, formatted rows, shared formulas, and the several-cell records
// of .xls. Reports bytes of records per second (CPU time).
//
//   tessaline-record-scan-bench [--benchmark_filter=Xlsb ...]   (google benchmark)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "engine/xls/SheetScan.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetScan.h"

namespace {

// Each generated sheet stops growing once it passes 32 MiB, so every kind is scanned over a
// similar number of bytes.
constexpr std::size_t kTarget = std::size_t{32} << 20;

// Writes the low 16 bits of v in little-endian order.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Writes all 32 bits little-endian, as the low half and then the high half.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// ---- .xlsb ----

void xlsbRecord(std::string& out, std::uint32_t type, const std::string& data) {
    // Types below 0x80 take one byte; larger ones take two, the low seven bits with the high bit
    // set and then type >> 7. For 426, that is 0xAA then 0x03.
    if (type < 0x80) {
        out += static_cast<char>(type);
    } else {
        out += static_cast<char>((type & 0x7F) | 0x80);
        out += static_cast<char>(type >> 7);
    }
    std::size_t size = data.size();
    // The length goes out seven bits at a time with a continuation bit: 300 becomes 0xAC 0x02.
    // Empty data still writes a single 0 byte, because the loop body runs at least once.
    do {
        const auto byte = static_cast<unsigned char>(size & 0x7F);
        size >>= 7;
        out += static_cast<char>(byte | (size ? 0x80 : 0));
    } while (size);
    out += data;
}

// Formatted rows differ from plain ones in the 32-bit value after the row index (1 instead of 0)
// and in the flag byte 0x40.
std::string xlsbRow(std::uint32_t row, bool formatted) {
    std::string d;
    put32(d, row);
    put32(d, formatted ? 1 : 0);
    put16(d, 300);
    d += '\0';
    d += static_cast<char>(formatted ? 0x40 : 0);
    d += '\0';
    put32(d, 1);
    put32(d, 0);
    put32(d, 7);
    return d;
}

// A 32-bit character count followed by each character widened to 16 bits with a zero high byte.
std::string wide(const std::string& text) {
    std::string d;
    put32(d, static_cast<std::uint32_t>(text.size()));
    for (char c : text) {
        put16(d, static_cast<unsigned char>(c));
    }
    return d;
}

// The value part of a cell record of `type` (after column and style).
std::string xlsbValue(std::uint32_t type, std::uint32_t n) {
    std::string d;
    // Every formula cell gets the same fixed token bytes, framed by the two 4-byte lengths marked
    // cce and cb.
    const std::string formula =
        std::string("\x0C\x00\x00\x00", 4) +  // cce
        std::string("\x44\x00\x00\x00\x00\x00\x00\x00\x44\x01\x00\x00", 12) +
        std::string("\x00\x00\x00\x00", 4);  // cb
    switch (type) {
        case 2:  // Rk
        case 12 + 2:
            // The value n mod 100000 is shifted left two bits with the low bits set to 2: n = 7
            // gives 30.
            put32(d, (n % 100000) << 2 | 2);
            break;
        case 5:  // Real
        case 12 + 5:
            d.append(8, '\x11');
            break;
        case 7:  // Isst
        case 12 + 7 - 1:
            // Shared string indexes cycle through 0 to 499.
            put32(d, n % 500);
            break;
        case 6:  // St
            d += wide("item number " + std::to_string(n));
            break;
        case 4:  // Bool
        case 3:  // Error
            d += static_cast<char>(1);
            break;
        case 9:  // FmlaNum
            d.append(8, '\x11');
            put16(d, 0);
            d += formula;
            break;
        case 8:  // FmlaString
            d += wide("text");
            put16(d, 0);
            d += formula;
            break;
        case 62:  // RString: flags, text, runs
            d += static_cast<char>(1);
            d += wide("rich " + std::to_string(n));
            put32(d, 2);
            put16(d, 0);
            put16(d, 1);
            put16(d, 3);
            put16(d, 2);
            break;
        default:  // Blank
            break;
    }
    return d;
}

// Rows of 8 cells of one record kind; `type` 0 means formatted rows alone.
std::string xlsbSheet(std::uint32_t type, bool shortCells = false, bool sharedFormulas = false) {
    std::string s;
    xlsbRecord(s, 129, "");
    xlsbRecord(s, 145, "");
    // Rows are written until the sheet reaches the row limit or passes the 32 MiB target,
    // whichever comes first.
    for (std::uint32_t r = 0; r < 1048576 && s.size() < kTarget; ++r) {
        xlsbRecord(s, 0, xlsbRow(r, type == 0));
        if (type == 0) {
            continue;
        }
        for (std::uint32_t c = 0; c < 8; ++c) {
            std::string d;
            // Short cells leave out the column field and use record type type - 1 + 12: Rk (2)
            // becomes 13 and Blank (1) becomes 12.
            if (!shortCells) {
                put32(d, c);
            }
            put32(d, 1);
            d += xlsbValue(type, r * 8 + c);
            xlsbRecord(s, shortCells ? type - 1 + 12 : type, d);
        }
        // Every sixteenth row adds one shared formula record spanning that row and the next 15,
        // clamped at the last row index, 1048575.
        if (sharedFormulas && r % 16 == 0) {
            std::string d;
            put32(d, r);
            put32(d, std::min<std::uint32_t>(r + 15, 1048575));
            put32(d, 0);
            put32(d, 7);
            d +=
                std::string("\x0C\x00\x00\x00", 4) + std::string(12, '\x44') + std::string(4, '\0');
            xlsbRecord(s, 426, d);  // ShrFmla
        }
    }
    // Closes the two opening records, 129 and 145, in reverse order.
    xlsbRecord(s, 146, "");
    xlsbRecord(s, 130, "");
    return s;
}

void scanXlsb(benchmark::State& state, const std::string& part) {
    // Each iteration builds a fresh reader that starts from offset 0, so every pass scans the
    // whole part.
    for (auto _ : state) {
        std::size_t at = 0;
        // Handed out in the inflater's pieces, as a workbook's part is.
        engine::xlsb::RecordReader reader(
            [&](char* buffer, std::size_t n) {
                // Hands out at most n bytes per call and returns 0 once the part is used up.
                const std::size_t got = std::min(n, part.size() - at);
                std::memcpy(buffer, part.data() + at, got);
                at += got;
                return got;
            },
            "sheet1.bin");
        auto scan = engine::xlsb::scanSheet(reader);
        benchmark::DoNotOptimize(scan.lastRowRecord);
    }
    // Reporting iterations times part size lets the library print bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * part.size()));
}

// The part is built once, as a function-local static, outside the timed loop, so generating it is
// not measured.
#define XLSB_KIND(name, ...)                                    \
    void Xlsb_##name(benchmark::State& state) {                 \
        static const std::string part = xlsbSheet(__VA_ARGS__); \
        scanXlsb(state, part);                                  \
    }                                                           \
    BENCHMARK(Xlsb_##name)->Unit(benchmark::kMillisecond);

XLSB_KIND(FormattedRows, 0)
XLSB_KIND(Blank, 1)
XLSB_KIND(Rk, 2)
XLSB_KIND(Error, 3)
XLSB_KIND(Bool, 4)
XLSB_KIND(Real, 5)
XLSB_KIND(String, 6)
XLSB_KIND(SharedString, 7)
XLSB_KIND(FormulaString, 8)
XLSB_KIND(FormulaNumber, 9)
XLSB_KIND(RichString, 62)
XLSB_KIND(ShortRk, 2, true)
XLSB_KIND(ShortBlank, 1, true)
XLSB_KIND(SharedFormula, 9, false, true)

// ---- .xls ----

void xlsRecord(std::string& out, std::uint16_t type, const std::string& data) {
    // An .xls record is a 16-bit type, a 16-bit data length and the data; put16 keeps only the low
    // 16 bits of the length.
    put16(out, type);
    put16(out, static_cast<std::uint32_t>(data.size()));
    out += data;
}

// Row, column and style index 15, the prefix that every single-cell record written here starts
// with.
std::string xlsCellHead(std::uint32_t row, std::uint32_t column) {
    std::string d;
    put16(d, row);
    put16(d, column);
    put16(d, 15);
    return d;
}

std::string xlsValue(std::uint16_t type, std::uint32_t n) {
    std::string d;
    switch (type) {
        case 0x0203:  // Number
            d.append(8, '\x11');
            break;
        case 0x027E:  // Rk
        case 0x00FD:  // LabelSst
            // Rk and LabelSst get the same four bytes, n mod 500 shifted left two bits with low
            // bits 2: n = 501 gives 6.
            put32(d, n % 500 << 2 | 2);
            break;
        case 0x0204:  // Label
            put16(d, 8);
            d += '\0';
            d += "item 123";
            break;
        case 0x00D6:  // RString
            put16(d, 8);
            d += '\0';
            d += "rich 123";
            put16(d, 1);
            put16(d, 2);
            put16(d, 6);
            break;
        case 0x0205:  // BoolErr
            d += '\x01';
            d += '\x00';
            break;
        case 0x0006:  // Formula: value, flags, chn, cce, tokens
            d.append(8, '\x11');
            put16(d, 0);
            put32(d, 0);
            put16(d, 7);
            d += std::string("\x44\x00\x00\x00\x00\x44\x03", 7);
            break;
        default:  // Blank
            break;
    }
    return d;
}

// Rows of 16 cells of one record kind (0: formatted rows alone; MULRK and
// MULBLANK: one record a row), across as many sheets' worth of rows as fill
// the target, each a fresh substream.
std::string xlsSheet(std::uint16_t type, bool sharedFormulas = false) {
    std::string s;
    std::string bof;
    put16(bof, 0x0600);
    put16(bof, 0x0010);
    bof.append(12, '\0');
    xlsRecord(s, 0x0809, bof);
    // All row records are written first, and the cell loop below checks the same target, so cells
    // only fill whatever room the row records leave under 32 MiB.
    for (std::uint32_t r = 0; r < 65536 && s.size() < kTarget; ++r) {
        std::string row;
        put16(row, r);
        put16(row, 0);
        put16(row, 16);
        put16(row, 300);
        put32(row, 0);
        // Formatted-only sheets get 0x0180 in this field; all others get 0x0100.
        put16(row, type == 0 ? 0x0180 : 0x0100);
        put16(row, 15);
        xlsRecord(s, 0x0208, row);
    }
    for (std::uint32_t r = 0; r < 65536 && s.size() < kTarget && type != 0; ++r) {
        // MulRk and MulBlank pack the whole row into one record: row, first column 0, 16 style
        // entries (each followed by an Rk value for MulRk), then last column 15.
        if (type == 0x00BD || type == 0x00BE) {
            std::string d;
            put16(d, r);
            put16(d, 0);
            for (int c = 0; c < 16; ++c) {
                put16(d, 15);
                if (type == 0x00BD) {
                    put32(d, (r + c) << 2 | 2);
                }
            }
            put16(d, 15);
            xlsRecord(s, type, d);
            continue;
        }
        for (std::uint32_t c = 0; c < 16; ++c) {
            xlsRecord(s, type, xlsCellHead(r, c) + xlsValue(type, r * 16 + c));
        }
        // As in the .xlsb sheet, a shared formula record covers each block of 16 rows, clamped at
        // row 65535.
        if (sharedFormulas && r % 16 == 0) {
            std::string d;
            put16(d, r);
            put16(d, std::min<std::uint32_t>(r + 15, 65535));
            d += '\0';
            d += '\x0F';
            d += std::string("\x00\x10\x07\x00\x44\x00\x00\x00\x00\x44\x03", 11);
            xlsRecord(s, 0x04BC, d);
        }
    }
    // The closing record ends the substream opened by the 0x0809 record.
    xlsRecord(s, 0x000A, "");
    return s;
}

void scanXls(benchmark::State& state, const std::string& stream) {
    // The sheet entry spans the whole stream, and one scanner is reused across all iterations.
    engine::xls::SheetEntry sheet;
    sheet.begin = 0;
    sheet.end = stream.size();
    engine::xls::SheetScanner scanner;
    const std::string where = "Workbook";
    for (auto _ : state) {
        auto scan = scanner.scan(stream, sheet, where);
        benchmark::DoNotOptimize(scan.extent);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

#define XLS_KIND(name, ...)                                      \
    void Xls_##name(benchmark::State& state) {                   \
        static const std::string stream = xlsSheet(__VA_ARGS__); \
        scanXls(state, stream);                                  \
    }                                                            \
    BENCHMARK(Xls_##name)->Unit(benchmark::kMillisecond);

XLS_KIND(FormattedRows, 0)
XLS_KIND(Blank, 0x0201)
XLS_KIND(Number, 0x0203)
XLS_KIND(Rk, 0x027E)
XLS_KIND(SharedString, 0x00FD)
XLS_KIND(Label, 0x0204)
XLS_KIND(RichString, 0x00D6)
XLS_KIND(BoolErr, 0x0205)
XLS_KIND(Formula, 0x0006)
XLS_KIND(SharedFormula, 0x0006, true)
XLS_KIND(MulRk, 0x00BD)
XLS_KIND(MulBlank, 0x00BE)

}  // namespace

// Supplies main, which parses the benchmark library's flags such as --benchmark_filter.
BENCHMARK_MAIN();
