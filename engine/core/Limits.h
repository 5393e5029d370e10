// SPDX-License-Identifier: Apache-2.0
// Sheet limits and the bounds the engine enforces on untrusted packages.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr std::int64_t kMaxRows = 1048576;
inline constexpr std::int64_t kMaxColumns = 16384;

// A part that inflates past this is refused as a zip bomb: no real worksheet
// comes near it, and it bounds the time an open can take.
inline constexpr std::uint64_t kMaxPartSize = std::uint64_t{4} << 30;
// Parts read whole into memory (workbook, relationships, tables): these are
// small in any real workbook.
inline constexpr std::uint64_t kMaxSmallPartSize = std::uint64_t{256} << 20;
// The bytes of the worksheets outside their cell data are held in memory
// from the open to the save: this bounds them for the whole workbook.
inline constexpr std::uint64_t kMaxHeldOutsideCells = std::uint64_t{256} << 20;
// Every byte inflated for one workbook, its open and save together: with
// each part bounded and no two entries sharing data, only a package of
// many large parts comes here, and it bounds the time that can take.
inline constexpr std::uint64_t kMaxInflatedTotal = std::uint64_t{16} << 30;
// A single tag of a worksheet (a row or cell start tag with its attributes).
inline constexpr std::size_t kMaxTagSize = std::size_t{16} << 20;

}  // namespace engine
