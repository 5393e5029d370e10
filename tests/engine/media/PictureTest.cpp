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
#include "tests/support/DataFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/JpegSamples.h"

namespace {

namespace fs = std::filesystem;
using engine::media::shrinkPicture;
using tess::test::readFile;
using tess::test::runCommand;
using tess::test::writeFile;

const fs::path kPictures = fs::path(tess::test::dataFile("pictures"));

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
        // After a PNG's IEND nothing may follow. After a JPEG's EOI, the few
        // bytes or zeros some writers leave after previews are kept; more may
        // be a further picture and leave the file as it is.
        for (const std::string& padding : {std::string("\0\xFF\xEE", 3), std::string(9, '\0')}) {
            const auto padded = shrinkPicture(whole + padding);
            if (name.ends_with(".png")) {
                EXPECT_FALSE(padded);
            } else if (const auto plain = shrinkPicture(whole)) {
                EXPECT_EQ(padded, *plain + padding);
            }
        }
        EXPECT_FALSE(shrinkPicture(whole + std::string("\0\xFF\xEE\x01", 4)));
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

// A PNG of `height` rows of `rowBytes` (filter byte included) with the
// given header and chunks before its image data, stored uncompressed so
// deflating it again always saves something.
std::string generatedPng(int colourType, int depth, int height, std::string rowBytes,
                         const std::string& before = "", char badFilterRow = -1) {
    std::string ihdr(13, '\0');
    ihdr[3] = static_cast<char>((rowBytes.size() - 1) * 8 / depth /
                                (colourType == 2   ? 3
                                 : colourType == 6 ? 4
                                 : colourType == 4 ? 2
                                                   : 1));
    ihdr[7] = static_cast<char>(height);
    ihdr[8] = static_cast<char>(depth);
    ihdr[9] = static_cast<char>(colourType);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        rowBytes[0] = static_cast<char>(y == badFilterRow ? 5 : y % 5);
        raw += rowBytes;
    }
    std::string stream(compressBound(raw.size()), '\0');
    uLongf size = stream.size();
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 0);
    stream.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + before +
           pngChunk("IDAT", stream) + pngChunk("IEND", "");
}

// Damage that a strict reader refuses and a lenient one reads its own way:
// a new file would hide it.
TEST(Pictures, InconsistentPngIsLeftAsItIs) {
    const std::string grey(1 + 48, 'a'), palette = pngChunk("PLTE", std::string(768, 'p'));
    ASSERT_TRUE(shrinkPicture(generatedPng(0, 8, 12, grey)));
    ASSERT_TRUE(shrinkPicture(generatedPng(3, 8, 12, grey, palette)));
    ASSERT_TRUE(shrinkPicture(generatedPng(0, 16, 12, grey)));
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a row's filter type 5", generatedPng(0, 8, 12, grey, "", 7)},
        {"the last row's filter type 5", generatedPng(0, 8, 12, grey, "", 11)},
        {"a 16-bit palette", generatedPng(3, 16, 12, grey, palette)},
        {"4-bit RGB", generatedPng(2, 4, 12, grey)},
        {"2-bit grey and alpha", generatedPng(4, 2, 12, grey)},
        {"a palette image without a palette", generatedPng(3, 8, 12, grey)},
        {"a grey image with a palette", generatedPng(0, 8, 12, grey, palette)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(shrinkPicture(c.file)) << c.what;
    }
}

// A camera's preview or an HDR gain map stored after the picture, found by
// an index of offsets or by readers that look past the end: new tables for
// the first picture would leave them where nobody finds them.
TEST(Pictures, JpegHoldingFurtherPicturesIsLeftAsItIs) {
    const std::string first = tess::test::baselineJpeg(64, 48);
    const std::string second = tess::test::baselineJpeg(32, 24, 7);
    ASSERT_TRUE(shrinkPicture(first));  // alone, the first picture would shrink
    const std::string indexed = tess::test::multiPictureJpeg(first, second);
    const std::string index = indexed.substr(0, indexed.size() - second.size());
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"an index and the picture it points at", indexed},
        {"an index whose picture is missing", index},
        {"a picture after the end without an index", first + second},
        {"a maker's trailer after the end", first + "SEFHtrailer"},
        {"zeros after the end of an index", index + std::string(4, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(shrinkPicture(c.file)) << c.what;
    }
}

// What making a picture smaller would hold, from its header alone: the
// image data a PNG inflates to (as zlib finds it in the fixtures) and a
// JPEG's coefficients by whole MCUs, each three times, beside the file
// three times; nothing when the header does not say.
TEST(Pictures, WorkingMemoryIsJudgedFromTheHeaderAlone) {
    using engine::media::pictureWorkingBytes;
    for (const std::string& name : fixtures(".png")) {
        SCOPED_TRACE(name);
        const std::string png = readFile((kPictures / name).string());
        const std::uint64_t data = pngParts(png).imageData.size();
        const auto working = pictureWorkingBytes(png.substr(0, 40), png.size());
        ASSERT_TRUE(working);
        if (png[28] == 0) {
            EXPECT_EQ(*working, 3 * data + 3 * png.size());
        } else {
            EXPECT_GE(*working, 3 * data + 3 * png.size());  // interlaced: an upper bound
        }
    }
    for (const std::string& name : fixtures(".jp")) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(pictureWorkingBytes(readFile((kPictures / name).string()), 0));
    }
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // 16,000 x 16,000 grey, 8 bits: 16,001 bytes a row.
    const std::string ihdr =
        pngChunk("IHDR", std::string("\0\0\x3E\x80\0\0\x3E\x80\x08\x00\x00\x00\x00", 13));
    EXPECT_EQ(pictureWorkingBytes(signature + ihdr, 1000), 3 * 16000ULL * 16001 + 3000);
    std::string rgba16 = ihdr;  // RGBA, 16 bits: 1 + 16,000 * 8 bytes a row
    rgba16[16] = 16;
    rgba16[17] = 6;
    EXPECT_EQ(pictureWorkingBytes(signature + rgba16, 0), 3 * 16000ULL * 128001);
    std::string unknownColour = ihdr;
    unknownColour[17] = 5;
    EXPECT_FALSE(pictureWorkingBytes(signature + unknownColour, 0));
    EXPECT_FALSE(pictureWorkingBytes((signature + ihdr).substr(0, 28), 0));

    // 12,000 x 12,000, three components, the first sampled 2 across and 1
    // down: 750 x 1,500 MCUs of four blocks, after an APP0 segment and a
    // fill byte.
    const std::string soi("\xFF\xD8", 2), app0("\xFF\xE0\0\x06JFIF", 8);
    const std::string sof(
        "\xFF\xC2\0\x11\x08\x2E\xE0\x2E\xE0\x03"
        "\x01\x21\x00\x02\x11\x01\x03\x11\x01",
        19);
    EXPECT_EQ(pictureWorkingBytes(soi + app0 + "\xFF" + sof, 10), 3 * 750ULL * 1500 * 4 * 128 + 30);
    EXPECT_FALSE(pictureWorkingBytes(soi + app0 + sof.substr(0, 12), 10));
    EXPECT_FALSE(pictureWorkingBytes(soi + app0 + std::string("\xFF\xDA\0\x02", 4) + sof, 10));
    EXPECT_FALSE(pictureWorkingBytes("GIF89a", 6));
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
