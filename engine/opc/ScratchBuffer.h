// SPDX-License-Identifier: Apache-2.0
// A byte buffer that only grows and is never cleared. Parts of up to
// hundreds of megabytes pass through a recompressing thread one after
// another; zeroing fresh memory for each only to overwrite it, and faulting
// its pages in again, cost about a quarter of a recompression.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace engine::opc {

class ScratchBuffer {
  public:
    // At least `size` bytes, never a null pointer (an empty part is still
    // handed to memcmp and libdeflate); what they hold is left over from
    // earlier use.
    char* reserve(std::size_t size) {
        size = std::max<std::size_t>(size, 1);
        if (size > capacity_) {
            const std::size_t grown = std::max(size, capacity_ + capacity_ / 2);
            bytes_ = std::make_unique_for_overwrite<char[]>(grown);
            capacity_ = grown;
        }
        return bytes_.get();
    }

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace engine::opc
