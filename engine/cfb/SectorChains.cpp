// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/SectorChains.h"

#include "engine/cfb/Format.h"

namespace engine::cfb {

SectorChains::SectorChains(const std::vector<std::uint32_t>& next, std::uint32_t sectors,
                           std::string space,
                           std::function<std::uint64_t(std::uint32_t)> entryOffset)
    : next_(next),
      sectors_(sectors),
      space_(std::move(space)),
      entryOffset_(std::move(entryOffset)),
      owner_(sectors, 0) {}

std::uint32_t SectorChains::label(const std::string& owner) {
    labels_.push_back(owner);
    return static_cast<std::uint32_t>(labels_.size());
}

void SectorChains::check(std::uint32_t sector, std::uint32_t label,
                         std::optional<std::uint64_t> offset) {
    const std::string& owner = labels_[label - 1];
    if (sector > kMaxRegularSector) {
        damaged("a sector chain runs into a free or reserved sector", owner, offset);
    }
    if (sector >= sectors_) {
        damaged("a sector chain points past the end of " + space_, owner, offset);
    }
    if (owner_[sector] == label) {
        damaged("a sector chain loops", owner, offset);
    }
    if (owner_[sector] != 0) {
        damaged("a sector chain overlaps another one (" + labels_[owner_[sector] - 1] + ")", owner,
                offset);
    }
    owner_[sector] = label;
}

std::vector<std::uint32_t> SectorChains::walk(std::uint32_t start, const std::string& owner,
                                              std::optional<std::uint64_t> startOffset,
                                              std::uint64_t limit) {
    const std::uint32_t me = label(owner);
    std::vector<std::uint32_t> chain;
    std::optional<std::uint64_t> offset = startOffset;
    for (std::uint32_t s = start; s != kEndOfChain && chain.size() < limit;) {
        check(s, me, offset);
        chain.push_back(s);
        if (s >= next_.size()) {
            damaged("a sector chain points past the end of the allocation table", owner, offset);
        }
        offset = entryOffset_(s);
        s = next_[s];
    }
    return chain;
}

void SectorChains::claim(std::uint32_t sector, const std::string& owner,
                         std::optional<std::uint64_t> offset) {
    // Consecutive claims for one owner form one chain, so a repeat is a loop.
    const bool same = !labels_.empty() && labels_.back() == owner;
    check(sector, same ? static_cast<std::uint32_t>(labels_.size()) : label(owner), offset);
}

}  // namespace engine::cfb
