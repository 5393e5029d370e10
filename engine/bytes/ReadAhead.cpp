// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/ReadAhead.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <system_error>

namespace engine {
namespace {

// Large, because an inflater that keeps its window copies the last 32 KiB
// of each piece it writes; few, so the memory held stays at 2 MiB. Each
// slot starts with room for the unfinished tag of the piece before, so the
// reader can scan across the seam without copying the piece.
constexpr std::size_t kSlotSize = 512 * 1024;
constexpr std::size_t kRoom = 4096;
constexpr std::size_t kPieces = 4;
constexpr std::size_t kBlock = kSlotSize * kPieces;

// One block for the whole ring, aligned so the system can map it as one
// large page: touching 2 MiB page by page costs hundreds of page faults,
// which on some machines take longer than inflating the bytes.
char* allocateBlock() {
    void* block = std::aligned_alloc(kBlock, kBlock);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
#if defined(MADV_HUGEPAGE)
    // Only advice: where large pages are not to be had, small ones serve.
    ::madvise(block, kBlock, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(block);
}

}  // namespace

void ReadAhead::Release::operator()(char* block) const {
    std::free(block);
}

ReadAhead::ReadAhead(Source source)
    : source_(std::move(source)), block_(allocateBlock()), slots_(new Slot[kPieces]) {
    for (std::size_t i = 0; i < kPieces; ++i) {
        slots_[i].bytes = block_.get() + i * kSlotSize;
    }
    try {
        thread_ = std::thread([this] { produce(); });
    } catch (const std::system_error&) {
        // No second thread to be had (a build without threads, or the
        // system's limit reached): the reader's own thread reads the source,
        // which is slower but the same bytes.
    }
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ReadAhead::produce() {
    std::size_t tail = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || filled_ < kPieces; });
            if (stopping_) {
                return;
            }
        }
        // The slot at tail is free: the reader only touches filled ones.
        Slot& slot = slots_[tail];
        std::exception_ptr failure;
        std::size_t got = 0;
        try {
            got = source_(slot.bytes + kRoom, kSlotSize - kRoom);
        } catch (...) {
            failure = std::current_exception();
        }
        slot.size = got;
        {
            std::lock_guard lock(mutex_);
            if (failure || got == 0) {
                failure_ = failure;
                ended_ = true;
            } else {
                ++filled_;
            }
        }
        changed_.notify_all();
        if (failure || got == 0) {
            return;
        }
        tail = (tail + 1) % kPieces;
    }
}

ReadAhead::Piece ReadAhead::lend(std::size_t slot) {
    return {slots_[slot].bytes + kRoom, slots_[slot].size, kRoom};
}

ReadAhead::Piece ReadAhead::next() {
    if (!thread_.joinable()) {
        slots_[0].size = source_(slots_[0].bytes + kRoom, kSlotSize - kRoom);
        return lend(0);
    }
    std::unique_lock lock(mutex_);
    if (lent_) {
        lent_ = false;
        head_ = (head_ + 1) % kPieces;
        --filled_;
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return filled_ > 0 || ended_; });
    if (filled_ == 0) {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return {};
    }
    // The head slot stays the reader's until the next call hands it back.
    lent_ = true;
    return lend(head_);
}

}  // namespace engine
