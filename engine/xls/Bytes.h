// SPDX-License-Identifier: Apache-2.0
// Little-endian fields of BIFF records, read through the checked reader (a
// field past its record throws EngineError); written through ByteWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/ByteWriter.h"

namespace engine::xls {

inline std::uint16_t get16(std::string_view data, std::size_t at) {
    return ByteReader(data).u16At(at);
}

inline std::uint32_t get32(std::string_view data, std::size_t at) {
    return ByteReader(data).u32At(at);
}

}  // namespace engine::xls
