// SPDX-License-Identifier: Apache-2.0
#include "tests/support/CompoundFileBuilder.h"

#include <stdexcept>

#include "tests/support/BiffBuilder.h"

namespace tess::test {
namespace {

// These are the FAT's markers for the end of a chain, a sector that holds the FAT itself, and an
// unused sector.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kFree = 0xFFFFFFFF;

// Rounds up: 4,096 bytes in 512-byte sectors take 8, 4,097 take 9, and 0 takes none.
std::size_t sectorsFor(std::size_t bytes, std::size_t size) {
    return (bytes + size - 1) / size;
}

// Builds the 128-byte directory entry. The name is UTF-16 units plus a zero unit, padded to 64
// bytes, and its stored length is in bytes with the terminator included. An empty stream gets
// end-of-chain as its start, whatever `start` is.
std::string entryBytes(const DirectoryEntry& e, std::uint32_t start) {
    std::string name;
    for (char16_t unit : e.name) {
        name += u16(unit);
    }
    name += u16(0);
    std::string out = name + std::string(64 - name.size(), '\0');
    out += u16(static_cast<std::uint16_t>(name.size()));
    out += static_cast<char>(e.type);
    out += '\x01';  // black: every tree of black entries is valid
    out += u32(e.left) + u32(e.right) + u32(e.child);
    out += std::string(16 + 4 + 16, '\0');  // CLSID, state bits, times
    out += u32(e.data.empty() ? kEndOfChain : start);
    out += u32(static_cast<std::uint32_t>(e.data.size())) + u32(0);
    return out;
}

// Links `count` sectors from `first`, each to the next, and ends the last one with end-of-chain. A
// count of 0 changes nothing.
void chain(std::vector<std::uint32_t>& fat, std::size_t first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        fat[first + i] = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain;
    }
}

}  // namespace

// After the header sector come the FAT sectors, then the directory sectors, then each stream's
// sectors in entry order. Sector numbers start after the header, so the FAT sectors are
// 0..fatSectors-1.
std::string compoundFile(const std::vector<DirectoryEntry>& entries, int version) {
    const std::size_t sector = version == 3 ? 512 : 4096;
    const std::size_t directory = sectorsFor(entries.size() * 128, sector);
    std::size_t streams = 0;
    for (const DirectoryEntry& e : entries) {
        if (!e.data.empty() && e.data.size() < 4096) {
            throw std::logic_error("a stream under 4,096 bytes needs the mini stream");
        }
        streams += sectorsFor(e.data.size(), sector);
    }
    std::size_t fatSectors = 1;
    // The table grows until its entries, sector/4 per sector, cover its own sectors, the directory
    // and the streams. For version 3 with four entries and one 4,096-byte stream, one FAT sector
    // holds 128 entries, which is at least 1 + 1 + 8.
    while (fatSectors * (sector / 4) < fatSectors + directory + streams) {
        ++fatSectors;
    }
    if (fatSectors > 109) {
        throw std::logic_error("too large for the header's allocation table index");
    }
    std::vector<std::uint32_t> fat(fatSectors * (sector / 4), kFree);
    for (std::size_t i = 0; i < fatSectors; ++i) {
        fat[i] = kFatSector;
    }
    chain(fat, fatSectors, directory);
    std::string dir, data;
    // Each entry is given the first free sector before its stream is chained. Empty streams take
    // no sectors.
    std::size_t next = fatSectors + directory;
    for (const DirectoryEntry& e : entries) {
        dir += entryBytes(e, static_cast<std::uint32_t>(next));
        if (!e.data.empty()) {
            const std::size_t count = sectorsFor(e.data.size(), sector);
            chain(fat, next, count);
            next += count;
            data += e.data + std::string(count * sector - e.data.size(), '\0');
        }
    }
    // Unused directory slots are left as zero bytes.
    dir.resize(directory * sector, '\0');

    std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += std::string(16, '\0') + u16(0x003E) + u16(version) + u16(0xFFFE) +
              u16(version == 3 ? 9 : 12) + u16(6);
    header += std::string(6, '\0') + u32(version == 3 ? 0 : static_cast<std::uint32_t>(directory));
    header += u32(static_cast<std::uint32_t>(fatSectors)) +
              u32(static_cast<std::uint32_t>(fatSectors)) + u32(0) + u32(4096);
    header += u32(kEndOfChain) + u32(0) + u32(kEndOfChain) + u32(0);
    // The header's 109 FAT slots list sectors 0..fatSectors-1 and mark the rest free.
    for (std::size_t i = 0; i < 109; ++i) {
        header += u32(i < fatSectors ? static_cast<std::uint32_t>(i) : kFree);
    }
    // The header fills one whole sector, so a version 4 header takes 4,096 bytes.
    header.resize(sector, '\0');
    std::string out = header;
    for (std::uint32_t v : fat) {
        out += u32(v);
    }
    return out + dir + data;
}

}  // namespace tess::test
