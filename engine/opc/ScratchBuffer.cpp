// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/ScratchBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace engine::opc {
namespace {

// A buffer of megabytes is faulted in 4 KiB page by page on first use, and
// on a virtual machine each fault costs microseconds: a 57 MB part's three
// buffers spent a third of its recompression in the kernel. Huge pages
// take 512 times fewer faults; where the kernel has none to give, the
// advice is ignored and the buffer works as before.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `size` bytes, rounded up to whole huge pages where it takes some.
char* allocate(std::size_t& size) {
    if (size < kHugePage) {
        return static_cast<char*>(std::malloc(size));
    }
    if (size > SIZE_MAX - kHugePage) {
        return nullptr;  // no rounding up past the address space
    }
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, size);
    if (p) {
        madvise(p, size, MADV_HUGEPAGE);
    }
    return static_cast<char*>(p);
}

}  // namespace

char* ScratchBuffer::reserve(std::size_t size) {
    size = std::max<std::size_t>(size, 1);
    if (size > capacity_) {
        std::size_t grown = std::max(size, capacity_ + capacity_ / 2);
        bytes_.reset();  // the old bytes are not kept, so free them first
        capacity_ = 0;
        char* p = allocate(grown);
        if (!p) {
            throw std::bad_alloc();
        }
        bytes_.reset(p);
        capacity_ = grown;
    }
    return bytes_.get();
}

}  // namespace engine::opc
