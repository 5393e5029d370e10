// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/ReadAhead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

// Large, because an inflater that keeps its window copies the last 32 KiB
// of each piece it writes; few, so the memory held stays at 2 MiB.
constexpr std::size_t kPieceSize = 512 * 1024;
constexpr std::size_t kPieces = 4;

}  // namespace

ReadAhead::ReadAhead(Source source) : source_(std::move(source)), pieces_(kPieces) {
    for (Piece& piece : pieces_) {
        piece.bytes.resize(kPieceSize);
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
        // The piece at tail is free: the reader only touches filled ones.
        Piece& piece = pieces_[tail];
        std::exception_ptr failure;
        std::size_t got = 0;
        try {
            got = source_(piece.bytes.data(), piece.bytes.size());
        } catch (...) {
            failure = std::current_exception();
        }
        piece.size = got;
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

std::size_t ReadAhead::read(char* buffer, std::size_t n) {
    if (!thread_.joinable()) {
        return source_(buffer, n);
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return filled_ > 0 || ended_; });
    if (filled_ == 0) {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return 0;
    }
    lock.unlock();
    // The head piece stays the reader's until it is handed back below.
    Piece& piece = pieces_[head_];
    const std::size_t take = std::min(n, piece.size - readFrom_);
    std::memcpy(buffer, piece.bytes.data() + readFrom_, take);
    readFrom_ += take;
    if (readFrom_ == piece.size) {
        readFrom_ = 0;
        head_ = (head_ + 1) % kPieces;
        lock.lock();
        --filled_;
        lock.unlock();
        changed_.notify_all();
    }
    return take;
}

}  // namespace engine
