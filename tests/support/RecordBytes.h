// SPDX-License-Identifier: Apache-2.0
// The bytes of hand-built records of the binary formats (.xls and .xlsb):
// little-endian numbers, the .xlsb format's counted UTF-16 strings and the
// formula tokens the tests of defined names need.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace tess::test {

inline std::string u16(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string u32(std::uint32_t value) {
    return u16(value & 0xFFFF) + u16(value >> 16);
}

inline std::string f64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return u32(static_cast<std::uint32_t>(bits)) + u32(static_cast<std::uint32_t>(bits >> 32));
}

// A string of ASCII text as .xlsb stores one: its length, then UTF-16LE.
inline std::string wide(const std::string& ascii) {
    std::string out = u32(static_cast<std::uint32_t>(ascii.size()));
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A memory-function token around `body`: the same bytes in both formats.
inline std::string memFunc(const std::string& body) {
    return "\x29" + u16(static_cast<std::uint32_t>(body.size())) + body;
}

// An area token on another sheet: .xls has 16-bit rows, .xlsb 32-bit ones.
inline std::string xlsArea3d(std::uint16_t sheet, std::uint16_t row1, std::uint16_t row2,
                             std::uint16_t column1, std::uint16_t column2) {
    return "\x3B" + u16(sheet) + u16(row1) + u16(row2) + u16(column1) + u16(column2);
}

inline std::string xlsbArea3d(std::uint16_t sheet, std::uint32_t row1, std::uint32_t row2,
                              std::uint16_t column1, std::uint16_t column2) {
    return "\x3B" + u16(sheet) + u32(row1) + u32(row2) + u16(column1) + u16(column2);
}

}  // namespace tess::test
