// SPDX-License-Identifier: Apache-2.0
#include "engine/media/JpegOptimize.h"

#include <cstdlib>
#include <memory>

#include "engine/media/JpegMarkers.h"
#include "engine/media/LibjpegCalls.h"

namespace engine::media {
namespace {

constexpr std::uint8_t kBaseline = 0xC0, kProgressive = 0xC2, kApp2 = 0xE2;

struct FreeBytes {
    void operator()(unsigned char* p) const { std::free(p); }
};

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

bool sameMetadata(const std::vector<JpegMarker>& a, const std::vector<JpegMarker>& b) {
    const auto left = jpegMetadataMarkers(a), right = jpegMetadataMarkers(b);
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].code != right[i].code || left[i].payload != right[i].payload) {
            return false;
        }
    }
    return true;
}

// A multi-picture index (cameras' previews, HDR gain maps) gives the further
// pictures' places as offsets from this segment: new tables move them.
bool hasMultiPictureIndex(const std::vector<JpegMarker>& markers) {
    for (const JpegMarker& m : markers) {
        if (m.code == kApp2 && m.payload.starts_with(std::string_view("MPF\0", 4))) {
            return true;
        }
    }
    return false;
}

// Bytes after the end that hold nothing to find: zeros, or fewer than the
// smallest picture (SOI and EOI), as spreadsheet applications leave after
// their previews to round the file up to four bytes. They are kept as they are.
bool isPadding(std::string_view trailing) {
    return trailing.size() < 4 || trailing.find_first_not_of('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> optimizeJpeg(std::string_view file) {
    const auto old = readJpegMarkers(file);
    // Extended, lossless and arithmetic-coded frames would come back as
    // another frame kind: they stay as they are.
    const std::uint8_t frame = old ? jpegFrameCode(old->markers) : 0;
    if (frame != kBaseline && frame != kProgressive) {
        return std::nullopt;
    }
    // Bytes after the end other than padding are a further picture, a video
    // or a maker's trailer, which readers find by offsets into the file (an
    // index, a distance from the end) that new tables would move: such files,
    // and any with an index, stay as they are.
    if (!isPadding(old->trailing) || hasMultiPictureIndex(old->markers)) {
        return std::nullopt;
    }
    const std::string_view image = file.substr(0, file.size() - old->trailing.size());
    JpegBuffer buffer;
    if (!transcodeJpegOptimized(bytes(image), image.size(), &buffer)) {
        return std::nullopt;
    }
    const std::unique_ptr<unsigned char, FreeBytes> owned(buffer.data);
    if (buffer.size >= image.size()) {
        return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(buffer.data), buffer.size);
    const auto now = readJpegMarkers(out);
    if (!now || !now->trailing.empty() || jpegFrameCode(now->markers) != frame ||
        !sameMetadata(old->markers, now->markers) ||
        !jpegPixelsEqual(bytes(image), image.size(), bytes(out), out.size())) {
        return std::nullopt;
    }
    out.append(old->trailing);
    return out;
}

}  // namespace engine::media
