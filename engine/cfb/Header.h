// SPDX-License-Identifier: Apache-2.0
// The 512-byte header at the start of a compound file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/cfb/Format.h"

namespace engine::cfb {

struct Header {
    std::array<char, 16> clsid{};
    std::uint16_t minorVersion = 0x003E;
    std::uint16_t majorVersion = 3;
    unsigned sectorShift = 9;
    std::uint32_t directorySectors = 0;  // counted by version 4 only
    std::uint32_t fatSectors = 0;
    std::uint32_t firstDirectorySector = kEndOfChain;
    std::uint32_t transactionSignature = 0;
    std::uint32_t firstMiniFatSector = kEndOfChain;
    std::uint32_t miniFatSectors = 0;
    std::uint32_t firstDifatSector = kEndOfChain;
    std::uint32_t difatSectors = 0;
    std::array<std::uint32_t, kHeaderDifatEntries> difat{};

    std::size_t sectorSize() const { return std::size_t{1} << sectorShift; }
};

// Throws EngineError(DamagedPackage) for anything but a version 3 or 4 header with the
// format's fixed sizes.
Header readHeader(std::string_view file);
// Fills out[0, 512).
void writeHeader(const Header& header, char* out);

}  // namespace engine::cfb
