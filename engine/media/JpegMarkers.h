// SPDX-License-Identifier: Apache-2.0
// The markers of a JPEG file in order, read strictly: SOI first, every
// segment's length inside the file, the entropy-coded data stepped over, up
// to EOI. A file that is odd in any way is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine::media {

struct JpegMarker {
    std::uint8_t code = 0;     // the byte after 0xFF
    std::string_view payload;  // a segment's bytes after its length field; empty for SOI, EOI, RSTn
};

struct JpegFile {
    std::vector<JpegMarker> markers;  // SOI to EOI
    // Bytes after EOI, which decoders of this picture never read: padding
    // (some writers leave a few bytes after previews), or a further picture,
    // video or trailer that other readers look for.
    std::string_view trailing;
};

std::optional<JpegFile> readJpegMarkers(std::string_view file);

// The frame's marker (0xC0 baseline, 0xC2 progressive, ...), 0 when there is none.
std::uint8_t jpegFrameCode(const std::vector<JpegMarker>& markers);

// Application and comment segments, which hold what is not pixels (EXIF,
// colour profiles, Adobe's colour transform, JFIF density): in order.
std::vector<JpegMarker> jpegMetadataMarkers(const std::vector<JpegMarker>& markers);

}  // namespace engine::media
