// SPDX-License-Identifier: Apache-2.0
// A byte buffer that only grows and is never cleared. Parts of up to
// hundreds of megabytes pass through a recompressing thread one after
// another; zeroing fresh memory for each only to overwrite it, and faulting
// its pages in again, cost about a quarter of a recompression. Buffers of
// megabytes are asked for in huge pages, which fault in 512 times less often.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace engine::opc {

class ScratchBuffer {
  public:
    // At least `size` bytes, never a null pointer (an empty part is still
    // handed to memcmp and libdeflate); what they hold is left over from
    // earlier use. Throws std::bad_alloc.
    char* reserve(std::size_t size);

    // Gives the memory back; the next reserve allocates anew.
    void release() {
        bytes_.reset();
        capacity_ = 0;
    }
    std::size_t capacity() const { return capacity_; }

  private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace engine::opc
