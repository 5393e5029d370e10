// SPDX-License-Identifier: Apache-2.0
#include "engine/media/JpegMarkers.h"

#include <cstddef>

namespace engine::media {
namespace {

// These are the marker codes this reader treats specially: start and end of image, start of scan,
// and TEM.
constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;

unsigned byteAt(std::string_view file, std::size_t at) {
    return static_cast<unsigned char>(file[at]);
}

// These markers carry no length field: SOI, EOI, TEM and RST0 to RST7.
bool standsAlone(std::uint8_t code) {
    return code == kSoi || code == kEoi || code == kTem || (code >= 0xD0 && code <= 0xD7);
}

// After a scan's header: past the entropy-coded data, where a 0xFF is
// followed by 0x00 (a stuffed byte), a restart marker or fill.
std::size_t afterEntropyData(std::string_view file, std::size_t at) {
    // Returns the offset of the first 0xFF that starts a real marker, or the file's size when none
    // is found.
    while (at + 1 < file.size()) {
        if (byteAt(file, at) != 0xFF) {
            ++at;
            continue;
        }
        const unsigned next = byteAt(file, at + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            at += 2;
        } else if (next == 0xFF) {
            // In FF FF, the first byte is fill. Stepping by one lets the second 0xFF be tested as
            // the start of a marker.
            ++at;
        } else {
            return at;
        }
    }
    return file.size();
}

bool isMetadata(std::uint8_t code) {
    // APP0 to APP15 and COM are the segments that hold metadata.
    return (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
}

}  // namespace

std::optional<JpegFile> readJpegMarkers(std::string_view file) {
    // The file needs at least four bytes and must open with FF D8.
    if (file.size() < 4 || byteAt(file, 0) != 0xFF || byteAt(file, 1) != kSoi) {
        return std::nullopt;
    }
    std::vector<JpegMarker> markers{JpegMarker{kSoi, {}}};
    std::size_t at = 2;
    // Reads until EOI is pushed. Any malformed byte, length or position returns nothing rather
    // than a partial list.
    while (markers.back().code != kEoi) {
        if (at + 1 >= file.size() || byteAt(file, at) != 0xFF) {
            return std::nullopt;
        }
        while (at + 1 < file.size() && byteAt(file, at + 1) == 0xFF) {
            ++at;  // fill bytes before a marker
        }
        // Outside entropy-coded data, FF 00 is not a marker.
        if (at + 1 >= file.size() || byteAt(file, at + 1) == 0x00) {
            return std::nullopt;
        }
        const auto code = static_cast<std::uint8_t>(byteAt(file, at + 1));
        at += 2;
        // A second SOI before EOI is refused.
        if (code == kSoi) {
            return std::nullopt;
        }
        if (standsAlone(code)) {
            markers.push_back(JpegMarker{code, {}});
            continue;
        }
        if (file.size() - at < 2) {
            return std::nullopt;
        }
        // The length is big-endian and counts its own two bytes. For example, FF E1 00 10 gives
        // length 16 and a 14-byte payload.
        const std::size_t length = byteAt(file, at) << 8 | byteAt(file, at + 1);
        if (length < 2 || file.size() - at < length) {
            return std::nullopt;
        }
        markers.push_back(JpegMarker{code, file.substr(at + 2, length - 2)});
        at += length;
        if (code == kSos) {
            // Only a scan is followed by entropy-coded data, which is skipped up to the next
            // marker.
            at = afterEntropyData(file, at);
        }
    }
    // Whatever follows EOI is kept apart as `trailing`.
    return JpegFile{std::move(markers), file.substr(at)};
}

std::uint8_t jpegFrameCode(const std::vector<JpegMarker>& markers) {
    for (const JpegMarker& m : markers) {
        // SOF codes are 0xC0 to 0xCF, except DHT (0xC4), JPG (0xC8) and DAC (0xCC). The first one
        // found is returned.
        if (m.code >= 0xC0 && m.code <= 0xCF && m.code != 0xC4 && m.code != 0xC8 &&
            m.code != 0xCC) {
            return m.code;
        }
    }
    return 0;
}

std::vector<JpegMarker> jpegMetadataMarkers(const std::vector<JpegMarker>& markers) {
    std::vector<JpegMarker> kept;
    for (const JpegMarker& m : markers) {
        if (isMetadata(m.code)) {
            kept.push_back(m);
        }
    }
    return kept;
}

}  // namespace engine::media
