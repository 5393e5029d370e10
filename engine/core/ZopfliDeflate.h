// SPDX-License-Identifier: Apache-2.0
// zopfli's deflate, for the saves that ask for the smallest file: it finds
// shorter encodings than libdeflate's strongest level by trying many
// parsings of the whole input, at a hundred times the time and a memory of
// many times the input, so it is only ever given inputs below a size limit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How hard to try beyond libdeflate: zopfli's iteration count, for inputs of
// at most `maxInput` bytes. Zero iterations: never.
struct ZopfliEffort {
    int iterations = 0;
    std::uint64_t maxInput = 0;

    bool appliesTo(std::uint64_t inputSize) const {
        return iterations > 0 && inputSize <= maxInput;
    }
};

enum class DeflateWrapping { Raw, Zlib };

// `plain` deflated by zopfli: a raw stream (a zip entry's data) or one in
// zlib's wrapping (a PNG's image data). zopfli itself ends the process when
// memory runs out, hence the callers' size limit.
std::string zopfliDeflate(std::string_view plain, int iterations, DeflateWrapping wrapping);

// zopfli's raw deflate of an input handed over a piece at a time, in memory
// that does not grow with the input: zopfli itself deflates its input in
// blocks of a million bytes, each seeing the 32 KiB before it, so holding
// one block and that window gives the very bytes zopfliDeflate gives for
// the whole input. Output is handed out in whole bytes as each block ends.
class ZopfliStream {
  public:
    using Sink = std::function<void(std::string_view)>;

    // zopfli's block and window, and what its state holds at most for one
    // block beside them: its match cache and parsings take about 25 MiB for
    // a block of XML, but near 110 MiB for one of bytes that do not compress
    // (every byte a symbol of its own), measured.
    static constexpr std::size_t kBlock = 1000000;
    static constexpr std::size_t kWindow = 32768;
    static constexpr std::uint64_t kMemory = std::uint64_t{112} << 20;

    // What zopfli's state may hold for an input of `size` bytes: it grows
    // with the input up to one block.
    static std::uint64_t memoryFor(std::uint64_t size) {
        return kMemory / kBlock * std::min<std::uint64_t>(size, kBlock);
    }

    ZopfliStream(int iterations, Sink sink);

    void add(std::string_view bytes);
    // Deflates what is left as the last block; nothing may be added after.
    void finish();

  private:
    void deflateBlock(std::size_t size, bool last);

    int iterations_;
    Sink sink_;
    std::vector<unsigned char> input_;  // the window, then bytes not yet deflated
    std::size_t window_ = 0;
    unsigned char bit_ = 0;      // bits of the last output byte already used
    unsigned char partial_ = 0;  // that byte, while bit_ is not 0
};

}  // namespace engine
