// SPDX-License-Identifier: Apache-2.0
// Reading a compound file: header, allocation tables, directory, then every reachable stream's
// chain, each checked against the file before anything is read through it.
#include <string_view>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/Utf16.h"
#include "engine/cfb/Contents.h"
#include "engine/cfb/Directory.h"
#include "engine/cfb/Format.h"
#include "engine/cfb/SectorChains.h"
#include "engine/cfb/StreamPieces.h"

namespace engine::cfb {

namespace {

// This is ceiling division: a size of 5,000 in 4,096-byte units needs 2, and a size of 0 needs
// none.
std::uint64_t unitsFor(std::uint64_t size, std::uint64_t unit) {
    return size / unit + (size % unit != 0 ? 1 : 0);
}

// The file offsets of table entry i when the table lies in `sectors`, in order.
std::function<std::uint64_t(std::uint32_t)> tableOffsets(
    const Contents& c, const std::vector<std::uint32_t>& sectors) {
    // Both are captured by reference, so the list may be filled after the function is made and
    // must outlive it. In version 3 a sector holds 128 entries: entry 300 lies in the list's third
    // sector, 176 bytes in.
    return [&c, &sectors](std::uint32_t i) {
        const std::size_t perSector = c.sectorSize() / 4;
        return c.sectorOffset(sectors[i / perSector]) + (i % perSector) * 4;
    };
}

// A whole sector of the file; allocation tables and the directory need every byte of theirs.
std::string_view wholeSector(const Contents& c, std::uint32_t sector, const std::string& what) {
    // Sector n starts n + 1 sectors in, past the header's slot. Even (0xFFFFFFFF + 1) × 4,096 fits
    // in 64 bits, so the sum cannot wrap.
    const std::uint64_t offset = c.sectorOffset(sector);
    if (offset + c.sectorSize() > c.bytes.size()) {
        damaged(what + " runs past the end of the file", what, offset);
    }
    return std::string_view(c.bytes).substr(offset, c.sectorSize());
}

// The sector's words, read with the sector's place in the file for errors.
ByteReader sectorWords(const Contents& c, std::uint32_t sector, const std::string& what) {
    return ByteReader(wholeSector(c, sector, what), ErrorKind::DamagedPackage, what,
                      c.sectorOffset(sector));
}

void appendTable(const Contents& c, std::uint32_t sector, const std::string& what,
                 std::vector<std::uint32_t>& table) {
    ByteReader words = sectorWords(c, sector, what);
    // Appends sectorSize / 4 words: 128 per sector in version 3, 1,024 in version 4.
    while (words.remaining() > 0) {
        table.push_back(words.u32());
    }
}

// The sectors holding the allocation table, from the header and the chain of index sectors.
std::vector<std::uint32_t> fatSectors(const Contents& c, SectorChains& claims,
                                      std::uint32_t sectorCount) {
    const Header& h = c.header;
    // Rejecting a count above the sectors in the file keeps the reserve below bounded.
    if (h.fatSectors > sectorCount) {
        damaged("the allocation table is larger than the file", "the header", 44);
    }
    std::vector<std::uint32_t> sectors;
    sectors.reserve(h.fatSectors);
    // The header names the first 109 table sectors. Only a larger table needs the index chain.
    for (std::size_t i = 0; i < kHeaderDifatEntries && sectors.size() < h.fatSectors; ++i) {
        sectors.push_back(h.difat[i]);
    }
    const std::string what = "the allocation table's index";
    std::uint32_t next = h.firstDifatSector;
    std::optional<std::uint64_t> from = 68;
    // Each index sector's last word links to the next, so it holds sectorSize / 4 − 1 entries (127
    // in version 3). `from` holds the offset of the link that led here, starting at the header
    // field at 68, so a bad link is reported where it was read. Words past the needed count are
    // ignored.
    while (sectors.size() < h.fatSectors) {
        if (next == kEndOfChain || next == kFreeSector) {
            damaged("the allocation table's index ends early", what, from);
        }
        claims.claim(next, what, from);
        const ByteReader words = sectorWords(c, next, what);
        const std::size_t last = words.size() - 4;
        for (std::size_t at = 0; at < last && sectors.size() < h.fatSectors; at += 4) {
            sectors.push_back(words.u32At(at));
        }
        from = c.sectorOffset(next) + last;
        next = words.u32At(last);
    }
    return sectors;
}

// The sectors are concatenated in chain order, so entry id's bytes start at id × 128.
std::string directoryBytes(const Contents& c, const std::vector<std::uint32_t>& sectors) {
    std::string bytes;
    bytes.reserve(sectors.size() * c.sectorSize());
    for (const std::uint32_t s : sectors) {
        bytes += wholeSector(c, s, "the directory");
    }
    return bytes;
}

void readStreamChains(Contents& c, SectorChains& regular, SectorChains& mini,
                      const std::function<std::uint64_t(std::size_t)>& entryOffset) {
    c.chains.resize(c.entries.size());
    // Entry 0 is the root, whose sectors hold the mini stream. Empty and unreached entries keep an
    // empty chain.
    for (std::size_t id = 1; id < c.entries.size(); ++id) {
        const Entry& e = c.entries[id];
        if (!c.isStream(id) || e.size == 0) {
            continue;
        }
        const std::string name = utf16ToUtf8(e.name);
        const bool small = c.inMiniStream(id);
        // The size decides which table the start sector indexes. A stream under 4,096 bytes counts
        // 64-byte mini sectors, so 100 bytes need 2.
        const std::uint64_t needed = unitsFor(e.size, small ? kMiniSectorSize : c.sectorSize());
        // walk is given `needed`. Errors name the start sector field at 116, and the size field at
        // 120 when the chain is too short.
        auto chain =
            (small ? mini : regular).walk(e.startSector, name, entryOffset(id) + 116, needed);
        if (chain.size() < needed) {
            damaged("the stream is larger than its sector chain holds", name,
                    entryOffset(id) + 120);
        }
        c.chains[id] = std::move(chain);
    }
}

// The sectors of the root's mini stream, as many as its size needs.
std::vector<std::uint32_t> miniStreamSectors(const Contents& c, SectorChains& regular,
                                             std::uint64_t rootOffset) {
    // The root's size is the mini stream's length, and the mini stream's chain lies in regular
    // sectors.
    const std::uint64_t size = c.entries[0].size;
    if (size == 0) {
        return {};
    }
    const std::uint64_t needed = unitsFor(size, c.sectorSize());
    auto chain =
        regular.walk(c.entries[0].startSector, "the mini stream", rootOffset + 116, needed);
    if (chain.size() < needed) {
        damaged("the mini stream is larger than its sector chain holds", "the mini stream",
                rootOffset + 120);
    }
    return chain;
}

}  // namespace

Contents readContents(std::shared_ptr<const FileBytes> file) {
    Contents c;
    c.file = std::move(file);
    c.bytes = c.file->view();
    c.header = readHeader(c.bytes);
    const std::size_t ss = c.sectorSize();
    // A last sector cut short still counts: a stream may end before the file does.
    const std::uint64_t body = c.bytes.size() > ss ? c.bytes.size() - ss : 0;
    // Sector numbers must stay below the markers that start at 0xFFFFFFFA.
    if (unitsFor(body, ss) >= kMaxRegularSector) {
        damaged("the file is too large for a compound file");
    }
    const auto sectorCount = static_cast<std::uint32_t>(unitsFor(body, ss));

    std::vector<std::uint32_t> fat;
    std::vector<std::uint32_t> fatList;
    // `regular` is built before the table is read, so fatSectors can claim index sectors through
    // it. tableOffsets sees fatList once it is filled because it holds a reference.
    SectorChains regular(fat, sectorCount, "the file", tableOffsets(c, fatList));
    fatList = fatSectors(c, regular, sectorCount);
    fat.reserve(fatList.size() * (ss / 4));
    for (const std::uint32_t s : fatList) {
        // Each table sector is claimed before its words are appended.
        regular.claim(s, "the allocation table", {});
        appendTable(c, s, "the allocation table", fat);
    }

    const auto dirSectors = regular.walk(c.header.firstDirectorySector, "the directory", 48);
    // Maps an entry id to its file offset through the directory's sectors. In version 3, id 5 is
    // 640 bytes in, which is 128 bytes into the second directory sector.
    const auto entryOffset = [&c, &dirSectors](std::size_t id) {
        const std::uint64_t at = id * kEntrySize;
        return c.sectorOffset(dirSectors[at / c.sectorSize()]) + at % c.sectorSize();
    };
    Directory directory =
        readDirectory(directoryBytes(c, dirSectors), c.header.majorVersion, entryOffset);
    c.entries = std::move(directory.entries);
    c.reachable = std::move(directory.reachable);

    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint32_t> miniFatList;
    // A file without a mini allocation table leaves miniFat empty.
    if (c.header.firstMiniFatSector != kEndOfChain) {
        miniFatList = regular.walk(c.header.firstMiniFatSector, "the mini allocation table", 60);
        for (const std::uint32_t s : miniFatList) {
            appendTable(c, s, "the mini allocation table", miniFat);
        }
    }
    c.miniStreamSectors = miniStreamSectors(c, regular, entryOffset(0));
    // Mini sectors are counted from the root's size: 6,400 bytes give 100.
    const auto miniCount = static_cast<std::uint32_t>(unitsFor(c.entries[0].size, kMiniSectorSize));
    SectorChains mini(miniFat, miniCount, "the mini stream", tableOffsets(c, miniFatList));

    readStreamChains(c, regular, mini, entryOffset);
    // Streams cut short by the end of the file are found now rather than when read.
    for (std::size_t id = 1; id < c.entries.size(); ++id) {
        if (c.isStream(id)) {
            forEachPiece(c, id, [](std::string_view) {});
        }
    }
    return c;
}

}  // namespace engine::cfb
