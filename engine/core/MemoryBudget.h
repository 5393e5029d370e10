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
