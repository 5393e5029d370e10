// SPDX-License-Identifier: Apache-2.0
#include "engine/core/ZopfliDeflate.h"

#include <zopfli/deflate.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace engine {

std::string zopfliDeflate(std::string_view plain, int iterations, DeflateWrapping wrapping) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations;
    unsigned char* out = nullptr;
    std::size_t size = 0;
    ZopfliCompress(&options,
                   wrapping == DeflateWrapping::Zlib ? ZOPFLI_FORMAT_ZLIB : ZOPFLI_FORMAT_DEFLATE,
                   reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), &out, &size);
    // zopfli allocates `out` with malloc. `owned` is built before the string, so the buffer is
    // freed even if building the string throws.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    return std::string(reinterpret_cast<const char*>(out), size);
}

ZopfliStream::ZopfliStream(int iterations, Sink sink)
    : iterations_(iterations), sink_(std::move(sink)) {
    // `input_` never holds more than the window plus one block: add deflates a full block before
    // it takes more bytes.
    input_.reserve(kWindow + kBlock);
}

void ZopfliStream::add(std::string_view bytes) {
    while (!bytes.empty()) {
        // A full block is deflated only once a byte after it arrives: the
        // last block is marked as such, and the input may end just there.
        if (input_.size() - window_ == kBlock) {
            deflateBlock(kBlock, false);
        }
        // Room left in the current block. For example, with a 32768-byte window and 999000 bytes
        // pending, at most 1000 bytes are taken.
        const std::size_t n = std::min(bytes.size(), kBlock - (input_.size() - window_));
        input_.insert(input_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        bytes.remove_prefix(n);
    }
}

void ZopfliStream::finish() {
    // The final block is written even when no bytes remain, since a deflate stream must end with a
    // block marked last.
    deflateBlock(input_.size() - window_, true);
    if (bit_ != 0) {
        sink_(std::string_view(reinterpret_cast<const char*>(&partial_), 1));
        bit_ = 0;
    }
}

void ZopfliStream::deflateBlock(std::size_t size, bool last) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations_;
    // zopfli appends bits to a malloc'd buffer it grows itself; a byte left
    // half-filled by the block before starts it.
    unsigned char* out = nullptr;
    std::size_t outSize = 0;
    // The new block's bits continue in the byte the previous block left half-filled, so that byte
    // is copied into zopfli's buffer first.
    if (bit_ != 0) {
        out = static_cast<unsigned char*>(std::malloc(1));
        if (!out) {
            throw std::bad_alloc();
        }
        out[0] = partial_;
        outSize = 1;
    }
    // Block type 2 asks zopfli for dynamic Huffman codes. The bytes before `window_` are history
    // for matches only, and [window_, window_+size) is deflated.
    ZopfliDeflatePart(&options, 2, last ? 1 : 0, input_.data(), window_, window_ + size, &bit_,
                      &out, &outSize);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    // A half-used last byte is held back in `partial_`: with outSize 10 and bit_ 3, 9 bytes go to
    // the sink and out[9] waits for the next block.
    const std::size_t whole = bit_ == 0 ? outSize : outSize - 1;
    if (bit_ != 0) {
        partial_ = out[whole];
    }
    sink_(std::string_view(reinterpret_cast<const char*>(out), whole));
    const std::size_t end = window_ + size;
    // The last 32 KiB become the next block's window. After a first full block, end is 1000000, so
    // 967232 bytes are erased and window_ becomes 32768.
    const std::size_t keep = std::min(end, kWindow);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(end - keep));
    window_ = keep;
}

}  // namespace engine
