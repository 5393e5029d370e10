// SPDX-License-Identifier: Apache-2.0
// Little-endian fields of BIFF records. Reads go through the checked reader
// (a field past its record throws EngineError); writes go into data the
// caller sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ByteReader.h"

namespace engine::xls {

inline std::uint16_t get16(std::string_view data, std::size_t at) {
    return ByteReader(data).u16At(at);
}

inline std::uint32_t get32(std::string_view data, std::size_t at) {
    return ByteReader(data).u32At(at);
}

inline void put16(std::string& data, std::size_t at, std::uint32_t value) {
    data[at] = static_cast<char>(value & 0xFF);
    data[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& data, std::size_t at, std::uint32_t value) {
    put16(data, at, value & 0xFFFF);
    put16(data, at + 2, value >> 16);
}

inline void append16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void append32(std::string& out, std::uint32_t value) {
    append16(out, value & 0xFFFF);
    append16(out, value >> 16);
}

}  // namespace engine::xls
