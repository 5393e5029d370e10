// SPDX-License-Identifier: Apache-2.0
#include "engine/media/JpegOptimize.h"

#include <cstdlib>
#include <memory>

#include "engine/media/JpegMarkers.h"
#include "engine/media/LibjpegCalls.h"

namespace engine::media {
namespace {

constexpr std::uint8_t kBaseline = 0xC0, kProgressive = 0xC2;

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

}  // namespace

std::optional<std::string> optimizeJpeg(std::string_view file) {
    const auto old = readJpegMarkers(file);
    // Extended, lossless and arithmetic-coded frames would come back as
    // another frame kind: they stay as they are.
    const std::uint8_t frame = old ? jpegFrameCode(old->markers) : 0;
    if (frame != kBaseline && frame != kProgressive) {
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
