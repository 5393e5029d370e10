// SPDX-License-Identifier: Apache-2.0
// Reads a byte source ahead on a second thread: a large worksheet is
// inflated there while the scan reads the pieces inflated before, so opening
// it takes about as long as the slower of the two instead of their sum. At
// most a few pieces wait at a time, so the memory held stays small and fixed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class ReadAhead {
  public:
    // Reads up to n bytes into the buffer; 0 at the end. Called on the
    // second thread only, so it must not touch what the reader uses.
    using Source = std::function<std::size_t(char* buffer, std::size_t n)>;

    // A piece lent to the reader: `size` bytes at `data`, with `room` bytes
    // before them the reader may write into (to put the end of the piece
    // before in front of it). Valid until the next call to next().
    struct Piece {
        char* data = nullptr;
        std::size_t size = 0, room = 0;
    };

    explicit ReadAhead(Source source);
    // Stops the second thread and waits for it, read to the end or not.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Hands the piece lent before back and lends the next one, in place, so
    // the reader need not copy it; size 0 at the end. Throws what the source
    // threw, after lending the pieces it gave before.
    Piece next();

  private:
    struct Slot {
        char* bytes = nullptr;  // kRoom bytes of room, then the piece
        std::size_t size = 0;
    };
    struct Release {
        void operator()(char* block) const;
    };

    void produce();
    Piece lend(std::size_t slot);

    Source source_;
    std::unique_ptr<char, Release> block_;
    std::unique_ptr<Slot[]> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Slots filled and not yet handed back: [head_, head_ + filled_) modulo
    // the ring; the one at head_ is lent to the reader while lent_ is set.
    std::size_t head_ = 0, filled_ = 0;
    bool lent_ = false, ended_ = false, stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace engine
