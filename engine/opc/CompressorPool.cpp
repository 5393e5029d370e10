// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/CompressorPool.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine::opc {
namespace {

// Enough for the threads of the few packages saved at once; more would
// only hold memory.
constexpr std::size_t kKeptPerLevel = 8;

// The mutex guards kept, which pairs each level with an idle compressor.
struct Pool {
    std::mutex mutex;
    std::vector<std::pair<int, Compressor>> kept;
};

// A function-local static is initialized once, even when first called from several threads.
Pool& pool() {
    static Pool instance;
    return instance;
}

}  // namespace

Compressor takeCompressor(int level) {
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        // Searches from the back, so the compressor returned most recently is reused.
        // std::next(it).base() names the same element as a forward iterator.
        for (auto it = p.kept.rbegin(); it != p.kept.rend(); ++it) {
            if (it->first == level) {
                Compressor found = std::move(it->second);
                p.kept.erase(std::next(it).base());
                return found;
            }
        }
    }
    // A new compressor is allocated after the lock is released.
    return Compressor(libdeflate_alloc_compressor(level));
}

void returnCompressor(int level, Compressor compressor) {
    // A null compressor, from a failed allocation, is not kept.
    if (!compressor) {
        return;
    }
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    std::size_t sameLevel = 0;
    for (const auto& [keptLevel, kept] : p.kept) {
        sameLevel += keptLevel == level ? 1 : 0;
    }
    // Beyond kKeptPerLevel at this level, the compressor is dropped here and freed through
    // CompressorFree.
    if (sameLevel < kKeptPerLevel) {
        p.kept.emplace_back(level, std::move(compressor));
    }
}

}  // namespace engine::opc
