// SPDX-License-Identifier: Apache-2.0
#include "engine/media/PngChunks.h"

#include <libdeflate.h>

#include <cstdint>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/ByteWriter.h"

namespace engine::media {
namespace {

bool isChunkType(std::string_view type) {
    for (char c : type) {
        // Chunk types are four ASCII letters; any other byte marks the file as damaged.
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
    // Reads until IEND; the loop runs at least once, so front() below always exists.
    while (chunks.empty() || chunks.back().type != "IEND") {
        // Subtracting keeps the check free of overflow, as at never passes file.size(); 12 is
        // length, type and CRC.
        if (file.size() - at < 12) {
            return std::nullopt;
        }
        const std::uint32_t length = ByteReader(file).u32BigAt(at);
        // Lengths above 2^31-1 are invalid in PNG, whatever fits the file.
        if (length > 0x7FFFFFFFu || file.size() - at - 12 < length) {
            return std::nullopt;
        }
        const std::string_view typeAndData = file.substr(at + 4, 4 + std::size_t{length});
        // The CRC covers type and data only, never the length field, and is stored just after the
        // data.
        if (!isChunkType(typeAndData.substr(0, 4)) ||
            libdeflate_crc32(0, typeAndData.data(), typeAndData.size()) !=
                ByteReader(file).u32BigAt(at + 8 + length)) {
            return std::nullopt;
        }
        chunks.push_back(PngChunk{std::string(typeAndData.substr(0, 4)), at, length});
        at = chunks.back().end();
    }
    // Trailing bytes after IEND, or a first chunk other than a 13-byte IHDR, make the file
    // unreadable here.
    if (at != file.size() || chunks.front().type != "IHDR" || chunks.front().dataSize != 13) {
        return std::nullopt;
    }
    return chunks;
}

std::string pngChunk(std::string_view type, std::string_view data) {
    std::string chunk;
    chunk.reserve(12 + data.size());
    appendU32BigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type);
    chunk.append(data);
    // The CRC starts past the 4-byte length field, covering type and data as readPngChunks checks
    // them.
    appendU32BigEndian(chunk, libdeflate_crc32(0, chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

}  // namespace engine::media
