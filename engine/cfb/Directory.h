// SPDX-License-Identifier: Apache-2.0
// The directory: one 128-byte entry per storage or stream, siblings linked as a binary tree
// below their parent storage.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/cfb/CompoundFile.h"

namespace engine::cfb {

struct Directory {
    std::vector<Entry> entries;
    // Whether the tree below the root reaches the entry; the rest is left over from earlier
    // saves and no reader sees it.
    std::vector<bool> reachable;
};

// Reads the entries of `bytes` (whole entries only) and walks the tree from the root.
// Throws EngineError(DamagedPackage) for a tree that loops, links past the directory or to a
// free entry, or reaches an entry it cannot read.
// `entryOffset` gives the file offset of entry i, for messages.
Directory readDirectory(std::string_view bytes, int version,
                        const std::function<std::uint64_t(std::size_t)>& entryOffset);

// Fills out[0, 128) with the entry as read, except its start sector and size.
void writeEntry(const Entry& entry, std::uint32_t startSector, std::uint64_t size, char* out);
// Fills out[0, 128) with a free entry.
void writeFreeEntry(char* out);

}  // namespace engine::cfb
