// SPDX-License-Identifier: Apache-2.0
// Pictures made smaller: the same pixels (ImageMagick compares them), the same
// chunks and segments beside them, and anything damaged or not understood
// left exactly as it is.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/LibjpegCalls.h"
#include "engine/media/Picture.h"
#include "tests/support/Command.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using engine::media::shrinkPicture;
using tess::test::readFile;
using tess::test::runCommand;
using tess::test::writeFile;

const fs::path kPictures = fs::path(TESS_SOURCE_DIR) / "tests/data/pictures";

std::vector<std::string> fixtures(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kPictures)) {
        const std::string ext = entry.path().extension().string();
        if (ext.rfind(extension, 0) == 0) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<unsigned char>(s[at + 1]) << 16 |
           static_cast<unsigned char>(s[at + 2]) << 8 | static_cast<unsigned char>(s[at + 3]);
}

// Read here without the product's code: each chunk whole, except runs of
// IDAT, which become one "IDAT" entry; and the image data, inflated by zlib.
struct PngParts {
    std::vector<std::string> chunks;
    std::string imageData;
};

PngParts pngParts(const std::string& file) {
    PngParts parts;
    std::string stream;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = bigEndian(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (type != "IDAT") {
            parts.chunks.push_back(file.substr(at, length + 12));
        } else {
            stream += file.substr(at + 8, length);
            if (parts.chunks.empty() || parts.chunks.back() != "IDAT") {
                parts.chunks.emplace_back("IDAT");
            }
        }
        at += length + 12;
    }
    parts.imageData.resize(64 << 20);
    uLongf size = parts.imageData.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(parts.imageData.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    parts.imageData.resize(size);
    return parts;
}

// Application and comment segments and the frame marker, read up to the
// first scan (where every writer puts them).
std::vector<std::string> jpegHeaderSegments(const std::string& file) {
    std::vector<std::string> kept;
    for (std::size_t at = 2; at + 4 <= file.size();) {
        const auto code = static_cast<unsigned char>(file[at + 1]);
        const std::size_t length = (static_cast<unsigned char>(file[at + 2]) << 8) |
                                   static_cast<unsigned char>(file[at + 3]);
        if ((code >= 0xE0 && code <= 0xEF) || code == 0xFE) {
            kept.push_back(file.substr(at, length + 2));
        } else if (code >= 0xC0 && code <= 0xC2) {
            kept.push_back("frame " + std::to_string(code));
        }
        if (code == 0xDA) {
            break;
        }
        at += length + 2;
    }
    return kept;
}

// ImageMagick's count of differing pixels ("AE"), which it prints on stderr.
std::string differingPixels(const std::string& a, const std::string& b) {
    return runCommand("compare -metric AE '" + a + "' '" + b + "' null: 2>&1").output;
}

class TempFolder {
  public:
    TempFolder() : path_(fs::temp_directory_path() / ("media-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

TEST(Pictures, PngKeepsEveryChunkTheImageDataAndThePixelsInFewerBytes) {
    TempFolder dir;
    const auto names = fixtures(".png");
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string before = readFile((kPictures / name).string());
        const auto after = shrinkPicture(before);
        ASSERT_TRUE(after);
        EXPECT_LT(after->size(), before.size());
        const PngParts old = pngParts(before), now = pngParts(*after);
        EXPECT_EQ(now.chunks, old.chunks);
        EXPECT_EQ(now.imageData, old.imageData);
        writeFile(dir.file("new.png"), *after);
        EXPECT_EQ(differingPixels((kPictures / name).string(), dir.file("new.png")), "0");
        // A second pass finds nothing more to gain.
        EXPECT_FALSE(shrinkPicture(*after));
    }
}

// With zopfli asked for, a PNG's image data takes its stream where that is
// smaller than level 12's, and only up to the size limit given.
TEST(Pictures, PngImageDataTakesZopfliWhereSmallerWithinItsSizeLimit) {
    int smaller = 0;
    for (const std::string& name : fixtures(".png")) {
        SCOPED_TRACE(name);
        const std::string before = readFile((kPictures / name).string());
        const auto level12 = shrinkPicture(before, 12);
        const auto zopfli = shrinkPicture(before, 12, {15, 64 << 20});
        ASSERT_TRUE(level12 && zopfli);
        EXPECT_LE(zopfli->size(), level12->size());
        smaller += zopfli->size() < level12->size() ? 1 : 0;
        const PngParts old = pngParts(before), now = pngParts(*zopfli);
        EXPECT_EQ(now.chunks, old.chunks);
        EXPECT_EQ(now.imageData, old.imageData);
        // Image data above the limit keeps level 12's stream.
        const std::uint64_t limit = old.imageData.size() - 1;
        EXPECT_EQ(shrinkPicture(before, 12, {15, limit}), level12);
    }
    EXPECT_GE(smaller, 3);
}

TEST(Pictures, JpegKeepsSegmentsFrameKindAndPixelsInFewerBytes) {
    TempFolder dir;
    const auto names = fixtures(".jp");
    ASSERT_GE(names.size(), 6u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string before = readFile((kPictures / name).string());
        const auto after = shrinkPicture(before);
        if (!after) {
            // Progressive files are written with optimal tables already; some gain
            // from the standard scan script, some do not.
            EXPECT_NE(name.find("progressive"), std::string::npos);
            continue;
        }
        EXPECT_LT(after->size(), before.size());
        EXPECT_EQ(jpegHeaderSegments(*after), jpegHeaderSegments(before));
        writeFile(dir.file("new.jpg"), *after);
        EXPECT_EQ(differingPixels((kPictures / name).string(), dir.file("new.jpg")), "0");
    }
}

// Damage anywhere: a cut file is always left as it is; a changed byte never
// crashes, and where the picture is still read and shrunk, its chunks and
// segments are still the same.
TEST(Pictures, DamagedPicturesAreLeftAsTheyAreWithoutACrash) {
    for (const std::string& name : fixtures(".")) {
        SCOPED_TRACE(name);
        const std::string whole = readFile((kPictures / name).string());
        for (std::size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 40) {
            EXPECT_FALSE(shrinkPicture(whole.substr(0, cut))) << "cut at " << cut;
        }
        // After a PNG's IEND nothing may follow; bytes after a JPEG's EOI,
        // which some writers leave in previews, are kept.
        const auto padded = shrinkPicture(whole + std::string("\0\xFF\xEE", 3));
        if (name.ends_with(".png")) {
            EXPECT_FALSE(padded);
        } else if (const auto plain = shrinkPicture(whole)) {
            EXPECT_EQ(padded, *plain + std::string("\0\xFF\xEE", 3));
        }
        for (std::size_t at = 2; at < whole.size(); at += 1 + whole.size() / 60) {
            std::string damaged = whole;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
            const auto result = shrinkPicture(damaged);
            if (name.ends_with(".png")) {
                EXPECT_FALSE(result) << "byte " << at;  // every chunk has a CRC
            } else if (result) {
                EXPECT_EQ(jpegHeaderSegments(*result), jpegHeaderSegments(damaged));
            }
        }
    }
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string chunk(4, '\0');
    for (int i = 0; i < 4; ++i) {
        chunk[i] = static_cast<char>(data.size() >> (24 - 8 * i));
    }
    chunk += type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), chunk.size() - 4);
    for (int i = 0; i < 4; ++i) {
        chunk.push_back(static_cast<char>(crc >> (24 - 8 * i)));
    }
    return chunk;
}

TEST(Pictures, PicturesNotUnderstoodAreLeftAsTheyAre) {
    const std::string png = readFile((kPictures / "rgb-colour-chunks.png").string());
    const std::size_t afterHeader = 8 + 25;
    // Animated: its frames are in fdAT chunks a recompression of IDAT would miss.
    EXPECT_FALSE(shrinkPicture(png.substr(0, afterHeader) +
                               pngChunk("acTL", std::string("\0\0\0\1\0\0\0\0", 8)) +
                               png.substr(afterHeader)));
    // A critical chunk nobody defined.
    EXPECT_FALSE(shrinkPicture(png.substr(0, afterHeader) + pngChunk("QUUX", "x") +
                               png.substr(afterHeader)));
    // Image data split by another chunk.
    const std::size_t iend = png.size() - 12;
    const std::size_t firstIdat = png.find("IDAT") - 4;
    const std::size_t idatLength = bigEndian(png, firstIdat);
    const std::size_t secondIdat = firstIdat + idatLength + 12;
    EXPECT_FALSE(shrinkPicture(png.substr(0, secondIdat) +
                               pngChunk("tEXt", std::string("a\0b", 3)) +
                               png.substr(secondIdat, iend - secondIdat) + png.substr(iend)));
    // Extended-sequential frames would come back baseline.
    std::string jpeg = readFile((kPictures / "grey-baseline.jpg").string());
    jpeg[jpeg.find("\xFF\xC0") + 1] = '\xC1';
    EXPECT_FALSE(shrinkPicture(jpeg));
    EXPECT_FALSE(shrinkPicture("GIF89a"));
}

// The check a new JPEG must pass before it replaces the old one: the same
// coefficients written another way pass, one quantiser step changed fails.
TEST(Pictures, JpegPixelCheckTellsApartOneChangedQuantiser) {
    using engine::media::jpegPixelsEqual;
    const auto bytes = [](const std::string& s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    };
    const std::string baseline = readFile((kPictures / "grey-baseline.jpg").string());
    const std::string progressive = readFile((kPictures / "grey-progressive-com.jpg").string());
    EXPECT_TRUE(
        jpegPixelsEqual(bytes(baseline), baseline.size(), bytes(progressive), progressive.size()));
    std::string requantised = baseline;
    const std::size_t table = requantised.find("\xFF\xDB");
    ASSERT_NE(table, std::string::npos);
    requantised[table + 5] = static_cast<char>(requantised[table + 5] + 1);  // the DC step
    EXPECT_FALSE(
        jpegPixelsEqual(bytes(baseline), baseline.size(), bytes(requantised), requantised.size()));
    EXPECT_FALSE(jpegPixelsEqual(bytes(baseline), baseline.size(), bytes(baseline), 100));
}

TEST(Pictures, PicturePartsAreTheMediaFolderAndThePreview) {
    using engine::media::isPicturePart;
    EXPECT_TRUE(isPicturePart("xl/media/image1.png"));
    EXPECT_TRUE(isPicturePart("XL/Media/IMAGE2.JPEG"));
    EXPECT_TRUE(isPicturePart("docProps/thumbnail.jpeg"));
    EXPECT_TRUE(isPicturePart("docprops/Thumbnail.wmf"));
    EXPECT_FALSE(isPicturePart("xl/embeddings/image1.png"));
    EXPECT_FALSE(isPicturePart("xl/media/"));
    EXPECT_FALSE(isPicturePart("docProps/app.xml"));
}

}  // namespace
