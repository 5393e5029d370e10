// SPDX-License-Identifier: Apache-2.0
// Follows sector chains through an allocation table. Every step is checked: a chain that
// loops, leaves the table or the file, runs into a free or reserved sector, or uses a sector
// another chain already holds is damage. One walker sees every chain of its table, so each
// sector is owned by one chain at most.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::cfb {

class SectorChains {
  public:
    // `next` is the allocation table; `sectors` how many sectors there are to point at;
    // `space` names what they lie in ("the file", "the mini stream"); `entryOffset` gives the
    // file offset of table entry i, for messages.
    SectorChains(const std::vector<std::uint32_t>& next, std::uint32_t sectors, std::string space,
                 std::function<std::uint64_t(std::uint32_t)> entryOffset);

    // The sectors of the chain starting at `start`, up to its end marker or `limit` sectors,
    // claimed for `owner`. Sectors past the limit are never read, so what lies there is not
    // looked at: some writers let a chain run on into another. `startOffset` is where `start`
    // was read from. Throws EngineError(DamagedPackage).
    std::vector<std::uint32_t> walk(std::uint32_t start, const std::string& owner,
                                    std::optional<std::uint64_t> startOffset,
                                    std::uint64_t limit = UINT64_MAX);
    // Claims one sector outside any chain (the allocation table's own sectors).
    void claim(std::uint32_t sector, const std::string& owner, std::optional<std::uint64_t> offset);

  private:
    void check(std::uint32_t sector, std::uint32_t label, std::optional<std::uint64_t> offset);
    std::uint32_t label(const std::string& owner);

    const std::vector<std::uint32_t>& next_;
    std::uint32_t sectors_;
    std::string space_;
    std::function<std::uint64_t(std::uint32_t)> entryOffset_;
    std::vector<std::uint32_t> owner_;  // 0 = unclaimed, else index + 1 into labels_
    std::vector<std::string> labels_;
};

}  // namespace engine::cfb
