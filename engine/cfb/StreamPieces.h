// SPDX-License-Identifier: Apache-2.0
// A stream's bytes as consecutive pieces of the file, without copying them: neighbouring
// sectors are handed over as one piece.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/bytes/Utf16.h"
#include "engine/cfb/Contents.h"
#include "engine/cfb/Format.h"

namespace engine::cfb {

inline std::uint64_t miniSectorOffset(const Contents& c, std::uint32_t miniSector) {
    const std::uint64_t position = std::uint64_t{miniSector} << kMiniSectorShift;
    const std::uint32_t sector = c.miniStreamSectors[position >> c.header.sectorShift];
    return c.sectorOffset(sector) + (position & (c.sectorSize() - 1));
}

// Calls f(std::string_view) for each piece of stream `id` (a reachable stream), in order.
// Throws EngineError(DamagedPackage) where the file ends before the stream does.
template <class F>
void forEachPiece(const Contents& c, std::size_t id, F&& f) {
    const Entry& entry = c.entries[id];
    const bool mini = c.inMiniStream(id);
    const std::uint64_t unit = mini ? kMiniSectorSize : c.sectorSize();
    std::uint64_t remaining = entry.size;
    std::uint64_t start = 0, length = 0;
    auto flush = [&] {
        if (length == 0) {
            return;
        }
        if (start > c.bytes.size() || c.bytes.size() - start < length) {
            damaged("the stream runs past the end of the file", utf16ToUtf8(entry.name),
                    c.bytes.size());
        }
        f(std::string_view(c.bytes).substr(start, length));
        length = 0;
    };
    for (const std::uint32_t s : c.chains[id]) {
        const std::uint64_t offset = mini ? miniSectorOffset(c, s) : c.sectorOffset(s);
        const std::uint64_t piece = std::min(unit, remaining);
        if (length != 0 && start + length == offset) {
            length += piece;
        } else {
            flush();
            start = offset;
            length = piece;
        }
        remaining -= piece;
    }
    flush();
}

}  // namespace engine::cfb
