// SPDX-License-Identifier: Apache-2.0
// JPEG files made in the tests: a small baseline picture written by libjpeg
// with its standard tables (so new tables would make it smaller), and a
// camera's multi-picture file built from two of them.
#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tess::test {

// A width x height RGB picture of smooth gradients and a few edges.
inline std::string baselineJpeg(int width, int height, int seed = 0) {
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &data, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 255 / width);
            row[x * 3 + 1] = static_cast<unsigned char>((y + seed) * 255 / height);
            row[x * 3 + 2] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) ? 200 : 40);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string file(reinterpret_cast<const char*>(data), size);
    std::free(data);
    return file;
}

namespace detail {

inline void appendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

}  // namespace detail

// `first` with an APP2 multi-picture index after its SOI, followed by
// `second`, as cameras store a preview or a gain map: the index gives the
// second picture's size and its offset from the index's own header.
inline std::string multiPictureJpeg(const std::string& first, const std::string& second) {
    using detail::appendBigEndian;
    // The index header (big-endian, like TIFF), one IFD of three entries, and
    // two 16-byte picture entries.
    constexpr std::uint32_t kIfdAt = 8, kEntries = 3;
    constexpr std::uint32_t kEntriesAt = kIfdAt + 2 + kEntries * 12 + 4;
    constexpr std::uint32_t kSegment = 2 + 4 + kEntriesAt + 32;  // length field, "MPF\0", ...
    const std::uint32_t firstSize = static_cast<std::uint32_t>(first.size()) + 2 + kSegment;
    const std::uint32_t indexAt = 2 + 2 + 2 + 4;  // SOI, marker, length, "MPF\0"
    std::string index("MM\0*", 4);
    appendBigEndian(index, kIfdAt, 4);
    appendBigEndian(index, kEntries, 2);
    appendBigEndian(index, 0xB000, 2);  // version: "0100"
    appendBigEndian(index, 7, 2);
    appendBigEndian(index, 4, 4);
    index += "0100";
    appendBigEndian(index, 0xB001, 2);  // number of pictures
    appendBigEndian(index, 4, 2);
    appendBigEndian(index, 1, 4);
    appendBigEndian(index, 2, 4);
    appendBigEndian(index, 0xB002, 2);  // the picture entries
    appendBigEndian(index, 7, 2);
    appendBigEndian(index, 32, 4);
    appendBigEndian(index, kEntriesAt, 4);
    appendBigEndian(index, 0, 4);  // no further IFD
    // The first (primary) picture starts at offset 0 by definition.
    appendBigEndian(index, 0x20030000, 4);
    appendBigEndian(index, firstSize, 4);
    appendBigEndian(index, 0, 4);
    appendBigEndian(index, 0, 4);
    // The second: a large thumbnail, found at the first's end.
    appendBigEndian(index, 0x00010001, 4);
    appendBigEndian(index, static_cast<std::uint32_t>(second.size()), 4);
    appendBigEndian(index, firstSize - indexAt, 4);
    appendBigEndian(index, 0, 4);
    std::string segment("\xFF\xE2", 2);
    appendBigEndian(segment, kSegment, 2);
    segment += std::string("MPF\0", 4) + index;
    return first.substr(0, 2) + segment + first.substr(2) + second;
}

}  // namespace tess::test
