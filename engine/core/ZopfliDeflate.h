// SPDX-License-Identifier: Apache-2.0
// zopfli's deflate, for the saves that ask for the smallest file: it finds
// shorter encodings than libdeflate's strongest level by trying many
// parsings of the whole input, at a hundred times the time and a memory of
// many times the input, so it is only ever given inputs below a size limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace engine
