// SPDX-License-Identifier: Apache-2.0
// Which inflater reads the packages' deflated parts. ISA-L inflates several
// times faster than zlib, and inflating is most of the cost of opening a
// bloated workbook; zlib (inside libzip) serves builds without ISA-L. Both
// are compiled where ISA-L is found, so the tests and benchmarks can run the
// same packages through each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::opc {

enum class InflaterKind { Libzip, Isal };

// The inflaters this build holds, the fastest first.
const std::vector<InflaterKind>& availableInflaters();

// The one packages opened from now on use: the fastest, unless chosen.
InflaterKind inflaterKind();
// Throws std::invalid_argument for one this build does not hold.
void chooseInflater(InflaterKind kind);

const char* inflaterName(InflaterKind kind);

// A deflated part inflated by an inflater of this build's own, fed the
// compressed bytes; libzip's needs none of this, it inflates as it reads.
class PartInflater {
  public:
    // Hands out the part's compressed bytes: up to n, 0 at their end.
    using Source = std::function<std::size_t(char* buffer, std::size_t n)>;

    virtual ~PartInflater() = default;
    // Up to n inflated bytes; 0 once the deflated data has ended. Throws
    // EngineError(DamagedPart) for data that does not inflate, ends early or
    // whose CRC-32 differs from `crc` (checked at the end).
    virtual std::size_t read(char* buffer, std::size_t n) = 0;
};

// Null for InflaterKind::Libzip.
std::unique_ptr<PartInflater> makePartInflater(InflaterKind kind, PartInflater::Source compressed,
                                               std::uint32_t crc, std::string name);

}  // namespace engine::opc
