// SPDX-License-Identifier: Apache-2.0
#include "engine/media/PngChunks.h"

#include <libdeflate.h>

#include <cstdint>

namespace engine::media {
namespace {

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void appendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

bool isChunkType(std::string_view type) {
    for (char c : type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<PngChunk>> readPngChunks(std::string_view file) {
    if (file.substr(0, kPngSignature.size()) != kPngSignature) {
        return std::nullopt;
    }
    std::vector<PngChunk> chunks;
    std::size_t at = kPngSignature.size();
    while (chunks.empty() || chunks.back().type != "IEND") {
        if (file.size() - at < 12) {
            return std::nullopt;
        }
        const std::uint32_t length = bigEndian32(file, at);
        // Lengths above 2^31-1 are invalid in PNG, whatever fits the file.
        if (length > 0x7FFFFFFFu || file.size() - at - 12 < length) {
            return std::nullopt;
        }
        const std::string_view typeAndData = file.substr(at + 4, 4 + std::size_t{length});
        if (!isChunkType(typeAndData.substr(0, 4)) ||
            libdeflate_crc32(0, typeAndData.data(), typeAndData.size()) !=
                bigEndian32(file, at + 8 + length)) {
            return std::nullopt;
        }
        chunks.push_back(PngChunk{std::string(typeAndData.substr(0, 4)), at, length});
        at = chunks.back().end();
    }
    if (at != file.size() || chunks.front().type != "IHDR" || chunks.front().dataSize != 13) {
        return std::nullopt;
    }
    return chunks;
}

std::string pngChunk(std::string_view type, std::string_view data) {
    std::string chunk;
    chunk.reserve(12 + data.size());
    appendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type);
    chunk.append(data);
    appendBigEndian32(chunk, libdeflate_crc32(0, chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

}  // namespace engine::media
