// SPDX-License-Identifier: Apache-2.0
// Fields written into bytes, little-endian as the workbook formats and the
// zip and compound-file containers store them, or big-endian as PNG does.
// The one place field bytes are laid out, so every format writes a field the
// way every other reads it (ByteReader). Putting a field at an offset needs
// the data sized by the caller; one that would run past the end is a fault
// of ours, never of the file, and throws instead of writing out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

// `width` bytes of `value`, lowest first, at `out`.
inline void putLittleEndian(char* out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline void putField(std::string& data, std::size_t at, std::uint64_t value, std::size_t width) {
    if (at > data.size() || data.size() - at < width) {
        throw std::out_of_range("a field written past the end of its record");
    }
    putLittleEndian(data.data() + at, value, width);
}

inline void appendField(std::string& out, std::uint64_t value, std::size_t width) {
    out.append(width, '\0');
    putLittleEndian(out.data() + out.size() - width, value, width);
}

inline void putU16(std::string& data, std::size_t at, std::uint64_t value) {
    putField(data, at, value, 2);
}
inline void putU32(std::string& data, std::size_t at, std::uint64_t value) {
    putField(data, at, value, 4);
}
inline void putU64(std::string& data, std::size_t at, std::uint64_t value) {
    putField(data, at, value, 8);
}
inline void appendU16(std::string& out, std::uint64_t value) {
    appendField(out, value, 2);
}
inline void appendU32(std::string& out, std::uint64_t value) {
    appendField(out, value, 4);
}
inline void appendU64(std::string& out, std::uint64_t value) {
    appendField(out, value, 8);
}

// Into a buffer the caller laid out (a compound file's header or sector).
inline void putU16(char* out, std::uint64_t value) {
    putLittleEndian(out, value, 2);
}
inline void putU32(char* out, std::uint64_t value) {
    putLittleEndian(out, value, 4);
}
inline void putU64(char* out, std::uint64_t value) {
    putLittleEndian(out, value, 8);
}

inline void appendU32BigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

}  // namespace engine
