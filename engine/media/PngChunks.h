// SPDX-License-Identifier: Apache-2.0
// The chunks of a PNG file, read strictly: the signature, every length and
// CRC, IHDR first and IEND last with nothing after it. A file that is odd in
// any way is not read at all, so nothing is rewritten from a guess.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::media {

struct PngChunk {
    std::string type;          // four letters
    std::size_t offset = 0;    // of the length field, in the file
    std::size_t dataSize = 0;  // bytes between the type and the CRC
    std::size_t end() const { return offset + 12 + dataSize; }
};

inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Every chunk in file order, or nothing when the file is not a whole, sound PNG.
std::optional<std::vector<PngChunk>> readPngChunks(std::string_view file);

// A chunk as it is stored: length, type, data and the CRC over type and data.
std::string pngChunk(std::string_view type, std::string_view data);

}  // namespace engine::media
