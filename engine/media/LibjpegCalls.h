// SPDX-License-Identifier: Apache-2.0
// The calls into libjpeg, kept apart: libjpeg reports errors by jumping out
// of its own code (setjmp/longjmp), which must never cross a C++ object with
// a destructor. These functions hold only plain C data, free everything they
// allocate on every path and never throw.
#pragma once

#include <cstddef>

namespace engine::media {

// Memory the transcoded file is in; release it with std::free.
struct JpegBuffer {
    unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The same coefficients, quantisation tables, sampling and every application
// and comment segment, written again with Huffman tables made for this image;
// a progressive file stays progressive. False (and nothing to free) for any
// error or warning libjpeg reports, and for images above the size limit.
bool transcodeJpegOptimized(const unsigned char* file, std::size_t size, JpegBuffer* out);

// Whether both files decode without warning to the same dimensions, colour
// components and samples.
bool jpegPixelsEqual(const unsigned char* a, std::size_t aSize, const unsigned char* b,
                     std::size_t bSize);

}  // namespace engine::media
