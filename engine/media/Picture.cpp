// SPDX-License-Identifier: Apache-2.0
#include "engine/media/Picture.h"

#include "engine/core/AsciiCase.h"
#include "engine/media/JpegOptimize.h"
#include "engine/media/PngChunks.h"
#include "engine/media/PngRecompress.h"

namespace engine::media {

PictureKind pictureKind(std::string_view file) {
    if (file.substr(0, kPngSignature.size()) == kPngSignature) {
        return PictureKind::Png;
    }
    if (file.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) {
        return PictureKind::Jpeg;
    }
    return PictureKind::Other;
}

bool isPicturePart(std::string_view partName) {
    const std::string name = asciiLower(partName);
    return (name.rfind("xl/media/", 0) == 0 && name.back() != '/') ||
           name.rfind("docprops/thumbnail.", 0) == 0;
}

std::optional<std::string> shrinkPicture(std::string_view file, int pngLevel, ZopfliEffort zopfli) {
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
