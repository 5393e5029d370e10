// SPDX-License-Identifier: Apache-2.0
// A PNG file with its image data deflated again, harder: the decompressed
// image data (filter bytes included, and so every pixel) and every other
// chunk, in its place and byte for byte, stay as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ZopfliDeflate.h"

namespace engine::media {

// The smaller file, checked by reading it back; nothing when the file is not
// a plain PNG understood here (animated, unknown critical chunks, anything
// damaged) or when deflating again saves nothing. `level` is libdeflate's:
// the strongest, 12, saves about half as much again as 6 at sixty times the time.
// Where `zopfli` applies to the image data, its stream is kept when smaller.
std::optional<std::string> recompressPng(std::string_view file, int level = 12,
                                         ZopfliEffort zopfli = {});

}  // namespace engine::media
