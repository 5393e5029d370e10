// SPDX-License-Identifier: Apache-2.0
#include "tests/support/BiffBuilder.h"

namespace tess::test {

// A record is its type, then the length of its data, then the data. The length counts the data
// only, not the record's own header.
std::string record(std::uint16_t type, const std::string& data) {
    return u16(type) + u16(static_cast<std::uint32_t>(data.size())) + data;
}

std::string bof(std::uint16_t type, std::uint16_t version) {
    // The version is written before the substream type. The four fields after them are the same
    // for every BOF built here.
    return record(0x0809, u16(version) + u16(type) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6));
}

std::string eof() {
    return record(0x000A, {});
}

std::string number(std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    // The value's eight bytes are all zero, so every NUMBER cell built here reads back the same
    // value.
    return record(0x0203, u16(row) + u16(column) + u16(xf) + std::string(8, '\0'));
}

std::string blank(std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    return record(0x0201, u16(row) + u16(column) + u16(xf));
}

std::string mulBlank(std::uint16_t row, std::uint16_t first, std::uint16_t count,
                     std::uint16_t xf) {
    // Cell i gets format xf + i, so the cells of one record can be told apart. The record ends
    // with its last column: first 3, count 2 and xf 15 give formats 15 and 16 and last column 4.
    std::string data = u16(row) + u16(first);
    for (std::uint16_t i = 0; i < count; ++i) {
        data += u16(xf + i);
    }
    return record(0x00BE, data + u16(first + count - 1));
}

std::string mulRk(std::uint16_t row, std::uint16_t first, std::uint16_t count) {
    std::string data = u16(row) + u16(first);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Each RK value is the cell's own column shifted left by two, so a reader can check which
        // cell it got: column 5 gives 22.
        data += u16(15) + u32((static_cast<std::uint32_t>(first + i) << 2) | 2);  // an integer
    }
    return record(0x00BD, data + u16(first + count - 1));
}

std::string rowRecord(std::uint16_t row, std::uint16_t flags, std::uint16_t xf) {
    // The given flags are ORed with 0x0100, so that bit is set whatever the caller passes. The
    // other fields are fixed.
    return record(0x0208,
                  u16(row) + u16(0) + u16(0) + u16(255) + u32(0) + u16(flags | 0x0100) + u16(xf));
}

std::string colInfo(std::uint16_t first, std::uint16_t last, std::uint16_t xf) {
    return record(0x007D, u16(first) + u16(last) + u16(2048) + u16(xf) + u16(0) + u16(0));
}

std::string ref8(std::uint16_t row1, std::uint16_t row2, std::uint16_t column1,
                 std::uint16_t column2) {
    return u16(row1) + u16(row2) + u16(column1) + u16(column2);
}

// Columns take one byte each here, against two in ref8.
std::string refU(std::uint16_t row1, std::uint16_t row2, std::uint8_t column1,
                 std::uint8_t column2) {
    return u16(row1) + u16(row2) + std::string(1, static_cast<char>(column1)) +
           std::string(1, static_cast<char>(column2));
}

std::string workbookStream(const std::vector<Sheet>& sheets, const std::string& globals,
                           std::uint16_t version) {
    // Only version 0x0600 writes the flag byte after each name's length.
    const bool biff8 = version == 0x0600;
    std::vector<std::string> entries;
    // `size` grows to the length of the whole globals substream, so each BoundSheet can give the
    // absolute offset of its sheet's BOF.
    std::size_t size = bof(0x0005, version).size() + globals.size() + eof().size();
    for (const Sheet& sheet : sheets) {
        std::string name = std::string(1, static_cast<char>(sheet.name.size())) +
                           (biff8 ? std::string(1, '\0') : std::string()) + sheet.name;
        entries.push_back(std::string(1, '\0') + std::string(1, static_cast<char>(sheet.type)) +
                          name);
        // The 8 is the record's header plus the u32 position written below.
        size += 8 + entries.back().size();
    }
    std::string stream = bof(0x0005, version) + globals;
    std::string substreams;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Sheet i starts after the globals and the substreams of sheets 0..i-1. The first sheet
        // therefore starts exactly at `size`.
        stream +=
            record(0x0085, u32(static_cast<std::uint32_t>(size + substreams.size())) + entries[i]);
        substreams += bof(sheets[i].substreamType, version) + sheets[i].body + eof();
    }
    return stream + eof() + substreams;
}

}  // namespace tess::test
