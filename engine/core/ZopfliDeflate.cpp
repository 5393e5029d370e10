// SPDX-License-Identifier: Apache-2.0
#include "engine/core/ZopfliDeflate.h"

#include <zopfli/zopfli.h>

#include <cstdlib>
#include <memory>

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
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace engine
