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
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ReadAhead {
  public:
    // Reads up to n bytes into the buffer; 0 at the end. Called on the
    // second thread only, so it must not touch what the reader uses.
    using Source = std::function<std::size_t(char* buffer, std::size_t n)>;

    explicit ReadAhead(Source source);
    // Stops the second thread and waits for it, read to the end or not.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Up to n bytes in the source's order; 0 at its end. Throws what the
    // source threw, after handing out the bytes it gave before.
    std::size_t read(char* buffer, std::size_t n);

  private:
    struct Piece {
        std::vector<char> bytes;
        std::size_t size = 0;
    };

    void produce();

    Source source_;
    std::vector<Piece> pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Pieces filled and not yet read: [head_, head_ + filled_) modulo the ring.
    std::size_t head_ = 0, filled_ = 0, readFrom_ = 0;
    bool ended_ = false, stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace engine
