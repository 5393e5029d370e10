// SPDX-License-Identifier: Apache-2.0
// Bytes a workbook keeps in memory beyond its cell data (the elements or
// records of its worksheets around the cells), counted across all its
// sheets: every sheet's are held from the open to the save, so a bound per
// sheet would let a workbook of many sheets hold many times as much.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/EngineError.h"

namespace engine {

// A save of any workbook is meant to fit in 128 MB, whatever the size of
// its largest part or picture; with several workbooks saved at once, in
// that many times as much. The figures below are shares of it: the rest
// is the program itself, the compressors each thread keeps (about 10 MB
// each at the strongest levels) and the buffers of parts too small to count.

// A part of at most this many uncompressed bytes is deflated again whole in
// memory, where libdeflate sees all of it at once; a larger one is streamed
// through a deflater of constant memory. Whole, a part holds about five
// times its size (its stored data, inflated, deflated, inflated back for
// the check, and the new data until it is written), which must fit in the
// recompression's share below.
inline constexpr std::uint64_t kWholePartLimit = std::uint64_t{12} << 20;

// What one recompression's parts, pictures and their results may hold at
// once, all its threads together. A part waits for its share, in file order,
// so the output stays the same for any number of threads. A picture whose
// decoding would not fit beside its part is left as it is, undecoded.
inline constexpr std::uint64_t kRecompressMemory = std::uint64_t{64} << 20;

class MemoryBudget {
  public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    // Counts bytes about to be held; throws EngineError(LimitExceeded) when
    // the workbook would pass its limit.
    void take(std::uint64_t bytes) {
        if (bytes > limit_ - used_) {
            throw EngineError(ErrorKind::LimitExceeded,
                              "the workbook's worksheets hold more than " +
                                  std::to_string(limit_ >> 20) + " MB outside their cell data");
        }
        used_ += bytes;
    }

  private:
    std::uint64_t limit_;
    std::uint64_t used_ = 0;
};

}  // namespace engine
