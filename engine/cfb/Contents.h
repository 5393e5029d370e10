// SPDX-License-Identifier: Apache-2.0
// What reading a compound file found: the file's bytes and where each stream lies in them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cfb/CompoundFile.h"
#include "engine/cfb/FileBytes.h"
#include "engine/cfb/Header.h"

namespace engine::cfb {

struct Contents {
    std::shared_ptr<const FileBytes> file;
    std::string_view bytes;  // the whole file, held by `file`
    Header header;
    std::vector<Entry> entries;
    std::vector<bool> reachable;
    // For each reachable stream: its sectors, or its mini sectors when it is shorter than the
    // cutoff, exactly as many as its size needs. Empty for everything else.
    std::vector<std::vector<std::uint32_t>> chains;
    std::vector<std::uint32_t> miniStreamSectors;

    std::size_t sectorSize() const { return header.sectorSize(); }
    bool isStream(std::size_t id) const {
        return id < entries.size() && reachable[id] && entries[id].type == EntryType::Stream;
    }
    bool inMiniStream(std::size_t id) const { return entries[id].size < kMiniStreamCutoff; }
    std::uint64_t sectorOffset(std::uint32_t sector) const {
        return (std::uint64_t{sector} + 1) << header.sectorShift;
    }
};

// Reads and checks everything but the streams' bytes. Throws EngineError(DamagedPackage).
Contents readContents(std::shared_ptr<const FileBytes> file);

}  // namespace engine::cfb
