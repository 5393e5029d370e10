// SPDX-License-Identifier: Apache-2.0
// Pictures inside a workbook package made smaller without changing a pixel
// or anything stored beside the pixels (colour profiles, density, text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ZopfliDeflate.h"

namespace engine::media {

enum class PictureKind { Other, Png, Jpeg };

// By the file's signature, never by its name.
PictureKind pictureKind(std::string_view file);

// Parts whose pictures are shown to users: the workbook's media folder and
// the package's preview.
bool isPicturePart(std::string_view partName);

// About the most memory making the picture smaller holds at once (the image
// data a PNG inflates to, the coefficients a JPEG decodes to, each held
// more than once, and the files), judged from the header alone: `head` is
// the file's start, `fileSize` its whole size. Nothing when the head does
// not tell (not a PNG or JPEG, or its frame header lies further on), so
// that a picture too large to decode is never decoded to find out.
std::optional<std::uint64_t> pictureWorkingBytes(std::string_view head, std::uint64_t fileSize);

// The smaller, checked picture; nothing when the file is not a PNG or JPEG
// handled here or nothing is saved.
// `pngLevel` is the level a PNG's image data is deflated at; where `zopfli`
// applies to that data, zopfli is tried too.
std::optional<std::string> shrinkPicture(std::string_view file, int pngLevel = 12,
                                         ZopfliEffort zopfli = {});

}  // namespace engine::media
