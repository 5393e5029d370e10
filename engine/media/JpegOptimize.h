// SPDX-License-Identifier: Apache-2.0
// A JPEG file with Huffman tables made for its own data: the coefficients,
// and so every pixel, every application and comment segment in order, and
// the frame kind (baseline or progressive) stay as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::media {

// The smaller file, checked by decoding both; nothing when the file is not
// a baseline or progressive Huffman-coded JPEG read here without a warning,
// when it may hold further pictures (an index of pictures, more after its
// end than padding), or when new tables save nothing.
std::optional<std::string> optimizeJpeg(std::string_view file);

}  // namespace engine::media
