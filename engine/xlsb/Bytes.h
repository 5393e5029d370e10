// SPDX-License-Identifier: Apache-2.0
// Little-endian fields of record data, read with their bounds checked, and
// records written back with a header of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes/ByteWriter.h"

namespace engine::xlsb {

// The unsigned 32-bit field at `at`; throws EngineError (DamagedPart) naming
// `what` when the data is too short for it.
std::uint32_t readU32(std::string_view data, std::size_t at, const char* what);

// A record with this type and data, its header in the shortest form.
std::string encodeRecord(std::uint32_t type, std::string_view data);

// An XLWideString (a 32-bit count of UTF-16 code units, then the units) at
// `at`, as UTF-8; `at` moves past it. Throws EngineError when it runs past
// the data.
std::string readWideString(std::string_view data, std::size_t& at, const char* what);
// An XLNullableWideString: as above, or nothing for the null string (a count
// of 0xFFFFFFFF and no units), which records write for an absent text.
std::optional<std::string> readNullableWideString(std::string_view data, std::size_t& at,
                                                  const char* what);

}  // namespace engine::xlsb
