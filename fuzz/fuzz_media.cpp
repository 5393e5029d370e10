// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the picture step: PNG and JPEG files read, made
// smaller and checked. A PNG input gets its chunk CRCs set right first, so
// mutations reach the image data rather than stopping at the first CRC. No
// result is a clean answer; a result must keep the PNG's chunks or the
// JPEG's segments, and be smaller. Anything else (a crash, a leak, a
// mismatch) is a finding.
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/media/JpegMarkers.h"
#include "engine/media/Picture.h"
#include "engine/media/PngChunks.h"

namespace {

void setChunkCrcs(std::string& file) {
    for (std::size_t at = 8; at + 12 <= file.size();) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            length = (length << 8) | static_cast<unsigned char>(file[at + i]);
        }
        if (length > file.size() - at - 12) {
            return;
        }
        const std::uint32_t crc = libdeflate_crc32(0, file.data() + at + 4, length + 4);
        for (std::size_t i = 0; i < 4; ++i) {
            file[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        }
        at += 12 + length;
    }
}

std::string chunkTypes(std::string_view file) {
    std::string types;
    const auto chunks = engine::media::readPngChunks(file);
    for (const auto& chunk : *chunks) {
        if (chunk.type != "IDAT" || types.size() < 4 || types.substr(types.size() - 4) != "IDAT") {
            types += chunk.type;
        }
    }
    return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    const auto kind = engine::media::pictureKind(file);
    if (kind == engine::media::PictureKind::Png) {
        setChunkCrcs(file);
    }
    const auto smaller = engine::media::shrinkPicture(file);
    if (!smaller) {
        return 0;
    }
    if (smaller->size() >= file.size()) {
        std::abort();
    }
    if (kind == engine::media::PictureKind::Png && chunkTypes(*smaller) != chunkTypes(file)) {
        std::abort();
    }
    if (kind == engine::media::PictureKind::Jpeg) {
        const auto before = engine::media::readJpegMarkers(file);
        const auto after = engine::media::readJpegMarkers(*smaller);
        const auto a = engine::media::jpegMetadataMarkers(before->markers);
        const auto b = engine::media::jpegMetadataMarkers(after->markers);
        if (before->trailing != after->trailing) {
            std::abort();
        }
        if (a.size() != b.size()) {
            std::abort();
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].code != b[i].code || a[i].payload != b[i].payload) {
                std::abort();
            }
        }
    }
    return 0;
}
