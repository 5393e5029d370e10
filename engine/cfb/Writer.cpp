// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/Writer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/bytes/Utf16.h"
#include "engine/cfb/Directory.h"
#include "engine/cfb/Format.h"
#include "engine/cfb/StreamPieces.h"

namespace engine::cfb {

namespace {

std::uint64_t unitsFor(std::uint64_t size, std::uint64_t unit) {
    return size / unit + (size % unit != 0 ? 1 : 0);
}

// Gathers small writes (entries, table sectors, mini sectors) into large ones.
class BufferedOutput {
  public:
    explicit BufferedOutput(OutputFile& out) : out_(out) { buffer_.reserve(kCapacity); }
    void write(std::string_view data) {
        if (buffer_.size() + data.size() > kCapacity) {
            flush();
        }
        if (data.size() >= kCapacity) {
            out_.write(data.data(), data.size());
        } else {
            buffer_ += data;
        }
    }
    void zeros(std::uint64_t count) {
        static const std::string block(4096, '\0');
        for (; count > 0; count -= std::min<std::uint64_t>(count, block.size())) {
            write(std::string_view(block).substr(0, std::min<std::uint64_t>(count, block.size())));
        }
    }
    void flush() {
        if (!buffer_.empty()) {
            out_.write(buffer_.data(), buffer_.size());
            buffer_.clear();
        }
    }

  private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;
    OutputFile& out_;
    std::string buffer_;
};

// Where one stream goes: a run of sectors, or of mini sectors below the cutoff.
struct Placement {
    std::uint64_t size = 0;
    bool mini = false;
    std::uint32_t start = kEndOfChain;
    const std::string* replacement = nullptr;
};

struct Layout {
    std::vector<Placement> streams;  // by directory id
    std::uint64_t miniUnits = 0;
    std::uint32_t fatSectors = 0, difatSectors = 0, directorySectors = 0, miniFatSectors = 0;
    std::uint32_t miniStreamSectors = 0;
    std::uint32_t total = 0;
    std::uint32_t firstDirectory() const { return fatSectors + difatSectors; }
    std::uint32_t firstMiniFat() const { return firstDirectory() + directorySectors; }
    std::uint32_t firstMiniStream() const { return firstMiniFat() + miniFatSectors; }
};

void checkReplacements(const Contents& c, const std::map<std::size_t, std::string>& replaced) {
    for (const auto& [id, bytes] : replaced) {
        if (!c.isStream(id)) {
            throw EngineError(ErrorKind::NotAllowed, "only a stream can be replaced",
                              id < c.entries.size() ? utf16ToUtf8(c.entries[id].name) : "");
        }
    }
}

Layout plan(const Contents& c, const std::map<std::size_t, std::string>& replaced) {
    const std::uint64_t ss = c.sectorSize();
    const std::uint64_t perSector = ss / 4;
    Layout l;
    l.streams.resize(c.entries.size());
    std::uint64_t regular = 0;
    for (std::size_t id = 1; id < c.entries.size(); ++id) {
        if (!c.isStream(id)) {
            continue;
        }
        Placement& p = l.streams[id];
        const auto found = replaced.find(id);
        p.replacement = found != replaced.end() ? &found->second : nullptr;
        p.size = p.replacement ? p.replacement->size() : c.entries[id].size;
        if (c.header.majorVersion == 3 && p.size > 0x80000000u) {
            throw EngineError(ErrorKind::LimitExceeded,
                              "the stream is too large for this compound file version",
                              utf16ToUtf8(c.entries[id].name));
        }
        p.mini = p.size > 0 && p.size < kMiniStreamCutoff;
        if (p.mini) {
            p.start = static_cast<std::uint32_t>(l.miniUnits);
            l.miniUnits += unitsFor(p.size, kMiniSectorSize);
        } else {
            regular += unitsFor(p.size, ss);
        }
    }
    const std::uint64_t directory = unitsFor(c.entries.size() * kEntrySize, ss);
    const std::uint64_t miniFat = unitsFor(l.miniUnits * 4, ss);
    const std::uint64_t miniStream = unitsFor(l.miniUnits * kMiniSectorSize, ss);
    const std::uint64_t data = directory + miniFat + miniStream + regular;
    // The allocation table covers itself and its index: grow both until they fit.
    std::uint64_t fat = 0, difat = 0;
    for (;;) {
        const std::uint64_t needFat = unitsFor(data + fat + difat, perSector);
        const std::uint64_t needDifat = needFat > kHeaderDifatEntries
                                            ? unitsFor(needFat - kHeaderDifatEntries, perSector - 1)
                                            : 0;
        if (needFat == fat && needDifat == difat) {
            break;
        }
        fat = needFat;
        difat = needDifat;
    }
    if (data + fat + difat > kMaxRegularSector) {
        throw EngineError(ErrorKind::LimitExceeded,
                          "the streams are too large for a compound file");
    }
    l.fatSectors = static_cast<std::uint32_t>(fat);
    l.difatSectors = static_cast<std::uint32_t>(difat);
    l.directorySectors = static_cast<std::uint32_t>(directory);
    l.miniFatSectors = static_cast<std::uint32_t>(miniFat);
    l.miniStreamSectors = static_cast<std::uint32_t>(miniStream);
    l.total = static_cast<std::uint32_t>(data + fat + difat);
    std::uint32_t next = l.firstMiniStream() + l.miniStreamSectors;
    for (Placement& p : l.streams) {
        if (p.size > 0 && !p.mini) {
            p.start = next;
            next += static_cast<std::uint32_t>(unitsFor(p.size, ss));
        }
    }
    return l;
}

void chain(std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        table[start + i] = i + 1 < count ? static_cast<std::uint32_t>(start + i + 1) : kEndOfChain;
    }
}

std::vector<std::uint32_t> buildFat(const Layout& l, std::uint64_t ss) {
    std::vector<std::uint32_t> fat(std::uint64_t{l.fatSectors} * (ss / 4), kFreeSector);
    std::fill_n(fat.begin(), l.fatSectors, kFatSector);
    std::fill_n(fat.begin() + l.fatSectors, l.difatSectors, kDifatSector);
    chain(fat, l.firstDirectory(), l.directorySectors);
    chain(fat, l.firstMiniFat(), l.miniFatSectors);
    chain(fat, l.firstMiniStream(), l.miniStreamSectors);
    for (const Placement& p : l.streams) {
        if (p.size > 0 && !p.mini) {
            chain(fat, p.start, unitsFor(p.size, ss));
        }
    }
    return fat;
}

std::vector<std::uint32_t> buildMiniFat(const Layout& l, std::uint64_t ss) {
    std::vector<std::uint32_t> miniFat(std::uint64_t{l.miniFatSectors} * (ss / 4), kFreeSector);
    for (const Placement& p : l.streams) {
        if (p.mini) {
            chain(miniFat, p.start, unitsFor(p.size, kMiniSectorSize));
        }
    }
    return miniFat;
}

void writeTable(BufferedOutput& out, const std::vector<std::uint32_t>& table) {
    char word[4];
    for (const std::uint32_t v : table) {
        putU32(word, v);
        out.write(std::string_view(word, 4));
    }
}

void writeHeaderSector(const Contents& c, const Layout& l, BufferedOutput& out) {
    Header h = c.header;
    h.directorySectors = h.majorVersion == 4 ? l.directorySectors : 0;
    h.fatSectors = l.fatSectors;
    h.firstDirectorySector = l.firstDirectory();
    h.firstMiniFatSector = l.miniFatSectors > 0 ? l.firstMiniFat() : kEndOfChain;
    h.miniFatSectors = l.miniFatSectors;
    h.firstDifatSector = l.difatSectors > 0 ? l.fatSectors : kEndOfChain;
    h.difatSectors = l.difatSectors;
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
        h.difat[i] = i < l.fatSectors ? i : kFreeSector;
    }
    char header[kHeaderSize];
    writeHeader(h, header);
    out.write(std::string_view(header, kHeaderSize));
    out.zeros(c.sectorSize() - kHeaderSize);
}

void writeDifat(const Layout& l, std::uint64_t ss, BufferedOutput& out) {
    const std::uint64_t slots = ss / 4 - 1;
    std::vector<std::uint32_t> sector(ss / 4);
    for (std::uint64_t k = 0; k < l.difatSectors; ++k) {
        for (std::uint64_t j = 0; j < slots; ++j) {
            const std::uint64_t fatIndex = kHeaderDifatEntries + k * slots + j;
            sector[j] =
                fatIndex < l.fatSectors ? static_cast<std::uint32_t>(fatIndex) : kFreeSector;
        }
        sector[slots] =
            k + 1 < l.difatSectors ? l.fatSectors + static_cast<std::uint32_t>(k + 1) : kEndOfChain;
        writeTable(out, sector);
    }
}

void writeDirectory(const Contents& c, const Layout& l, BufferedOutput& out) {
    char entry[kEntrySize];
    const std::uint64_t miniSize = l.miniUnits * kMiniSectorSize;
    writeEntry(c.entries[0], miniSize > 0 ? l.firstMiniStream() : kEndOfChain, miniSize, entry);
    out.write(std::string_view(entry, kEntrySize));
    const std::uint64_t slots = std::uint64_t{l.directorySectors} * c.sectorSize() / kEntrySize;
    for (std::uint64_t id = 1; id < slots; ++id) {
        if (id < c.entries.size() && c.isStream(id)) {
            const Placement& p = l.streams[id];
            writeEntry(c.entries[id], p.size > 0 ? p.start : kEndOfChain, p.size, entry);
        } else if (id < c.entries.size() && c.reachable[id]) {
            writeEntry(c.entries[id], 0, 0, entry);  // a storage: no data of its own
        } else {
            writeFreeEntry(entry);
        }
        out.write(std::string_view(entry, kEntrySize));
    }
}

// The stream's bytes, then zeros to the end of its last (mini) sector.
void writeStream(const Contents& c, std::size_t id, const Placement& p, BufferedOutput& out) {
    if (p.replacement) {
        out.write(*p.replacement);
    } else {
        forEachPiece(c, id, [&out](std::string_view piece) { out.write(piece); });
    }
    const std::uint64_t unit = p.mini ? kMiniSectorSize : c.sectorSize();
    out.zeros(unitsFor(p.size, unit) * unit - p.size);
}

}  // namespace

void writeContents(const Contents& c, const std::map<std::size_t, std::string>& replaced,
                   OutputFile& file) {
    checkReplacements(c, replaced);
    const Layout l = plan(c, replaced);
    const std::uint64_t ss = c.sectorSize();
    BufferedOutput out(file);
    writeHeaderSector(c, l, out);
    writeTable(out, buildFat(l, ss));
    writeDifat(l, ss, out);
    writeDirectory(c, l, out);
    writeTable(out, buildMiniFat(l, ss));
    for (std::size_t id = 0; id < l.streams.size(); ++id) {
        if (l.streams[id].mini) {
            writeStream(c, id, l.streams[id], out);
        }
    }
    const std::uint64_t miniBytes = l.miniUnits * kMiniSectorSize;
    out.zeros(std::uint64_t{l.miniStreamSectors} * ss - miniBytes);
    for (std::size_t id = 0; id < l.streams.size(); ++id) {
        const Placement& p = l.streams[id];
        if (p.size > 0 && !p.mini) {
            writeStream(c, id, p, out);
        }
    }
    out.flush();
}

}  // namespace engine::cfb
