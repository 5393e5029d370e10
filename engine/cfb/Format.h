// SPDX-License-Identifier: Apache-2.0
// The fixed numbers of the compound-file layout and little-endian writes into it. Reads go
// through engine/bytes/ByteReader, which checks each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes/ByteWriter.h"
#include "engine/core/EngineError.h"

namespace engine::cfb {

// Sector numbers above this are markers, not sectors.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kHeaderDifatEntries = 109;
inline constexpr std::size_t kEntrySize = 128;
inline constexpr std::size_t kMiniSectorSize = 64;
inline constexpr unsigned kMiniSectorShift = 6;
// Streams shorter than this live in the mini stream; the format fixes it.
inline constexpr std::uint64_t kMiniStreamCutoff = 4096;
inline constexpr std::string_view kSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

[[noreturn]] inline void damaged(std::string reason, std::string where = {},
                                 std::optional<std::uint64_t> offset = {}) {
    throw EngineError(ErrorKind::DamagedPackage, std::move(reason), std::move(where), offset);
}

}  // namespace engine::cfb
