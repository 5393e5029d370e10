// SPDX-License-Identifier: Apache-2.0
#include "engine/media/Picture.h"

#include <algorithm>
#include <limits>

#include "engine/bytes/AsciiCase.h"
#include "engine/media/JpegOptimize.h"
#include "engine/media/PngChunks.h"
#include "engine/media/PngRecompress.h"

namespace engine::media {
namespace {

// Used as the saturated result: a size that would overflow 64 bits becomes this value instead, so
// later comparisons against memory limits still see it as too large.
constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    // Saturating multiply: when a is non-zero and b exceeds kMost / a, the product would wrap, so
    // kMost is returned; for example times(2^40, 2^40) gives kMost rather than 0.
    return a != 0 && b > kMost / a ? kMost : a * b;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b) {
    // Saturating add: b > kMost - a means a + b would wrap, so the sum sticks at kMost.
    return b > kMost - a ? kMost : a + b;
}

// Reads width bytes starting at `at` as an unsigned big-endian number; for example bytes 00 00 01
// 00 give 256. The caller must ensure at + width lies within bytes.
std::uint64_t bigEndian(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The image data's size by IHDR: a filter byte and the packed samples of
// each row (each of an interlaced image's seven passes adds filter bytes).
std::optional<std::uint64_t> pngImageBytes(std::string_view head) {
    // IHDR's fields sit at fixed offsets after the 8-byte signature and 4-byte length: type at 12,
    // width 16, height 20, depth 24, colour type 25, interlace 28, so 29 bytes are needed.
    if (head.size() < 29 || head.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const std::uint64_t width = bigEndian(head, 16, 4), height = bigEndian(head, 20, 4);
    const auto depth = static_cast<unsigned char>(head[24]);
    // Indexed by PNG colour type; the zeros at 1 and 5, like any type from 7 up, mark colour types
    // without a channel count and reject the head.
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const auto colour = static_cast<unsigned char>(head[25]);
    const int channels = colour < 7 ? kChannels[colour] : 0;
    if (channels == 0 || depth == 0 || depth > 16) {
        return std::nullopt;
    }
    // Worked example: width 100, depth 8, colour type 2 (three channels) gives 2400 bits per row,
    // row = 1 + 300 = 301 bytes, and height 50 gives 15050; interlaced, each row counts 303.
    const std::uint64_t rowBits = times(width, depth * static_cast<std::uint64_t>(channels));
    const std::uint64_t row = plus(1, plus(rowBits, 7) / 8);
    return times(height, plus(row, head[28] != 0 ? 2 : 0));
}

bool isFrameHeader(unsigned char code) {
    // The start-of-frame markers C0 to CF, less C4, C8 and CC, which in that range are not frame
    // headers.
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Two bytes for each of the 64 coefficients of every block of every
// component, whole MCUs, as a lossless transcoding holds them.
std::optional<std::uint64_t> jpegCoefficientBytes(std::string_view head) {
    // Offset 2 skips the start-of-image marker that pictureKind already matched.
    std::size_t at = 2;
    // Each marker needs its two marker bytes and two length bytes readable before anything is
    // decoded.
    while (at + 4 <= head.size()) {
        if (static_cast<unsigned char>(head[at]) != 0xFF) {
            return std::nullopt;
        }
        const auto code = static_cast<unsigned char>(head[at + 1]);
        if (code == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            at += 2;  // markers without a length
            continue;
        }
        if (code == 0xDA || code == 0xD9) {
            return std::nullopt;  // the scan begins, or the file ends, before a frame
        }
        const std::size_t length = bigEndian(head, at + 2, 2);
        if (!isFrameHeader(code)) {
            at += 2 + length;
            continue;
        }
        const std::size_t p = at + 4;
        // A frame header's length counts itself: 2 length bytes, precision, height, width and
        // component count make 8, plus 3 per component; the whole segment must lie inside head.
        if (length < 8 || p + length - 2 > head.size()) {
            return std::nullopt;
        }
        const std::uint64_t height = bigEndian(head, p + 1, 2), width = bigEndian(head, p + 3, 2);
        const std::size_t components = static_cast<unsigned char>(head[p + 5]);
        if (width == 0 || height == 0 || components == 0 || length < 8 + 3 * components) {
            return std::nullopt;
        }
        std::uint64_t hMax = 1, vMax = 1;
        for (std::size_t c = 0; c < components; ++c) {
            // Each component's middle byte holds horizontal sampling in the high nibble and
            // vertical in the low; the largest of each sets the MCU size in 8-pixel blocks.
            const auto sampling = static_cast<unsigned char>(head[p + 7 + 3 * c]);
            hMax = std::max<std::uint64_t>(hMax, sampling >> 4);
            vMax = std::max<std::uint64_t>(vMax, sampling & 0x0F);
        }
        // Worked example: 100×50 with sampling 0x22, 0x11, 0x11 gives 16×16 MCUs, across 7 and
        // down 4; blocks are 7·2·4·2 + 28 + 28 = 168, so 168 × 128 = 21504 bytes.
        const std::uint64_t across = (width + 8 * hMax - 1) / (8 * hMax);
        const std::uint64_t down = (height + 8 * vMax - 1) / (8 * vMax);
        std::uint64_t blocks = 0;
        for (std::size_t c = 0; c < components; ++c) {
            const auto sampling = static_cast<unsigned char>(head[p + 7 + 3 * c]);
            blocks = plus(blocks, times(across * (sampling >> 4), down * (sampling & 0x0F)));
        }
        return times(blocks, 128);
    }
    return std::nullopt;
}

}  // namespace

PictureKind pictureKind(std::string_view file) {
    // The full 8-byte PNG signature must match; a shorter file yields a shorter substring and so
    // compares unequal.
    if (file.substr(0, kPngSignature.size()) == kPngSignature) {
        return PictureKind::Png;
    }
    // A JPEG starts with the start-of-image marker FF D8 followed by the FF of its next marker.
    if (file.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) {
        return PictureKind::Jpeg;
    }
    return PictureKind::Other;
}

bool isPicturePart(std::string_view partName) {
    // Matching is case-insensitive; entries under xl/media/ ending in '/' are folder entries, not
    // pictures.
    const std::string name = asciiLower(partName);
    return (name.rfind("xl/media/", 0) == 0 && name.back() != '/') ||
           name.rfind("docprops/thumbnail.", 0) == 0;
}

std::optional<std::uint64_t> pictureWorkingBytes(std::string_view head, std::uint64_t fileSize) {
    // A PNG's image data is held inflated, deflated again and inflated
    // back for the check; a JPEG's coefficients once to transcode and, for
    // a progressive file, once more in each of the two decodings compared.
    std::optional<std::uint64_t> decoded;
    std::uint64_t copies = 0;
    switch (pictureKind(head)) {
        case PictureKind::Png:
            decoded = pngImageBytes(head);
            copies = 3;
            break;
        case PictureKind::Jpeg:
            decoded = jpegCoefficientBytes(head);
            copies = 3;
            break;
        case PictureKind::Other:
            break;
    }
    if (!decoded) {
        return std::nullopt;
    }
    // Worked example: the 15050-byte PNG above in a 4000-byte file gives 3·15050 + 3·4000 = 57150;
    // saturation keeps huge headers at kMost.
    return plus(times(*decoded, copies), times(fileSize, 3));
}

std::optional<std::string> shrinkPicture(std::string_view file, int pngLevel, ZopfliEffort zopfli) {
    // Dispatches on the signature alone, so a misnamed file still takes the route its bytes call
    // for.
    switch (pictureKind(file)) {
        case PictureKind::Png:
            return recompressPng(file, pngLevel, zopfli);
        case PictureKind::Jpeg:
            return optimizeJpeg(file);
        case PictureKind::Other:
            break;
    }
    return std::nullopt;
}

}  // namespace engine::media
