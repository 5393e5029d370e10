// SPDX-License-Identifier: Apache-2.0
// Pictures in a recompressed package: smaller pictures get records that
// match their new bytes, keep their method, and nothing else changes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/MemoryBudget.h"
#include "engine/media/Picture.h"
#include "engine/opc/Recompress.h"
#include "engine/opc/ZipLayout.h"
#include "tests/support/DataFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/MemoryOutput.h"

namespace {

namespace fs = std::filesystem;
using tess::test::readFile;
using tess::test::writeFile;

const fs::path kPictures = fs::path(tess::test::dataFile("pictures"));

struct Part {
    std::string name, bytes;
    zip_int32_t method;
};

void writePackage(const std::string& path, const std::vector<Part>& parts) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const Part& p : parts) {
        zip_source_t* s = zip_source_buffer(z, p.bytes.data(), p.bytes.size(), 0);
        const zip_int64_t i = zip_file_add(z, p.name.c_str(), s, 0);
        ASSERT_GE(i, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), p.method, 1);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Every part as libzip reads it, which fails on a CRC that does not match.
std::map<std::string, std::string> inflateAll(const std::string& path) {
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(z, nullptr) << error;
    for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size + 1, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(f, bytes.data(), bytes.size()), static_cast<zip_int64_t>(st.size))
            << st.name;
        zip_fclose(f);
        bytes.resize(st.size);
        parts[st.name] = bytes;
    }
    zip_discard(z);
    return parts;
}

std::uint32_t field(const std::string& record, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(record[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

TEST(RecompressPictures, ShrinksPicturesInTheirOwnMethodWithRecordsThatMatch) {
    const fs::path dir = fs::temp_directory_path() / ("pictures-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "in.xlsx").string(), output = (dir / "out.xlsx").string();
    const std::string png = readFile((kPictures / "rgb-colour-chunks.png").string());
    const std::string jpeg = readFile((kPictures / "baseline-exif-icc-adobe.jpg").string());
    const std::string thumbnail = readFile((kPictures / "thumbnail.jpeg").string());
    writePackage(input, {{"xl/worksheets/sheet1.xml", "<worksheet/>", ZIP_CM_DEFLATE},
                         {"xl/media/image1.png", png, ZIP_CM_STORE},
                         {"xl/media/image2.jpeg", jpeg, ZIP_CM_DEFLATE},
                         {"xl/embeddings/image3.png", png, ZIP_CM_STORE},
                         {"docProps/thumbnail.jpeg", thumbnail, ZIP_CM_STORE}});
    tess::test::MemoryOutput out;
    // libdeflate's strongest level alone: the pictures are compared with what
    // shrinkPicture makes at that level (zopfli's share has its own test).
    const engine::opc::RecompressLevels level12{12, 12, 0, 12};
    const auto result = engine::opc::recompressPackage(input, out, 2, nullptr, level12);
    writeFile(output, out.bytes());

    const auto before = inflateAll(input), after = inflateAll(output);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        const auto smaller =
            engine::media::isPicturePart(name) ? engine::media::shrinkPicture(bytes) : std::nullopt;
        EXPECT_EQ(after.at(name), smaller ? *smaller : bytes);
        EXPECT_EQ(smaller.has_value(), engine::media::isPicturePart(name));
    }
    EXPECT_EQ(result.picturesShrunk, 3);
    EXPECT_LT(result.pictureBytesAfter, result.pictureBytesBefore);

    std::FILE* f = std::fopen(output.c_str(), "rb");
    const auto layout = engine::opc::readZipLayout(f);
    std::fclose(f);
    // A picture goes stored or deflated, whichever is smaller: the stored
    // JPEG preview deflates by its headers and tables, the PNG's image data
    // is deflated already. The embedded file is not a picture part and stays
    // as its writer stored it.
    const std::uint16_t methods[] = {8, 0, 8, 0, 8};
    std::uint64_t pictureBytes = 0;
    for (std::size_t i = 0; i < layout.entries.size(); ++i) {
        const auto& e = layout.entries[i];
        pictureBytes += engine::media::isPicturePart(e.name) ? e.compressedSize : 0;
        SCOPED_TRACE(e.name);
        const std::string& bytes = after.at(e.name);
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
        EXPECT_EQ(e.method, methods[i]);
        EXPECT_EQ(field(e.centralRecord, 16), crc);
        EXPECT_EQ(field(e.localHeader, 14), crc);
        EXPECT_EQ(field(e.centralRecord, 24), bytes.size());
        EXPECT_EQ(field(e.localHeader, 22), bytes.size());
        EXPECT_EQ(field(e.localHeader, 18), e.compressedSize);
        if (e.method == 8 && engine::media::isPicturePart(e.name)) {
            EXPECT_LT(e.compressedSize, bytes.size());
        }
    }
    // The picture parts as the package holds them, for --explain's figures.
    EXPECT_EQ(result.pngParts, 1);
    EXPECT_EQ(result.jpegParts, 2);
    EXPECT_EQ(result.picturePartsSmaller, 3);
    EXPECT_EQ(result.picturePartBytesAfter, pictureBytes);
    EXPECT_LT(result.picturePartBytesAfter, result.picturePartBytesBefore);
    fs::remove_all(dir);
}

// A multi-picture JPEG's second picture is found at the offset its index
// gives, counted from the index's header (just after "MPF\0").
std::string secondPicture(const std::string& file) {
    const std::size_t header = file.find(std::string("MPF\0", 4)) + 4;
    const std::size_t entries = header + 8 + 2 + 3 * 12 + 4;
    const auto at = [&](std::size_t i) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            value = value << 8 | static_cast<unsigned char>(file[i + k]);
        }
        return value;
    };
    return file.substr(header + at(entries + 16 + 8), at(entries + 16 + 4));
}

TEST(RecompressPictures, JpegWithAPictureIndexKeepsEveryByteInTheDefaultSave) {
    const fs::path dir = fs::temp_directory_path() / ("mpf-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "in.xlsx").string(), output = (dir / "out.xlsx").string();
    const std::string second = tess::test::baselineJpeg(40, 30, 5);
    const std::string jpeg = tess::test::multiPictureJpeg(tess::test::baselineJpeg(96, 64), second);
    ASSERT_EQ(secondPicture(jpeg), second);
    writePackage(input, {{"xl/worksheets/sheet1.xml", "<worksheet/>", ZIP_CM_DEFLATE},
                         {"xl/media/image1.jpeg", jpeg, ZIP_CM_STORE}});
    tess::test::MemoryOutput out;
    const auto result =
        engine::opc::recompressPackage(input, out, 2, nullptr, engine::opc::kStandardLevels);
    writeFile(output, out.bytes());
    const std::string saved = inflateAll(output).at("xl/media/image1.jpeg");
    EXPECT_EQ(saved, jpeg);
    EXPECT_EQ(secondPicture(saved), second);
    EXPECT_EQ(result.picturesShrunk, 0);
    fs::remove_all(dir);
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>(data.size() >> shift);
    }
    chunk += type + data;
    const std::string body = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk += static_cast<char>(crc >> shift);
    }
    return chunk;
}

// A grey PNG (patterned, or all black) whose image data zlib deflates a row at a time at its
// fastest level, flushing after every row: a deflater that sees the whole image makes it much
// smaller. Its rows are made one by one, so a picture of gigabytes costs the test only its deflated
// bytes.
std::string greyPng(std::uint32_t width, std::uint32_t height, bool patterned) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    std::string row(width + 1, '\0'), idat;
    char buffer[65536];
    for (std::uint32_t y = 0; y <= height; ++y) {
        for (std::uint32_t x = 0; patterned && y < height && x < width; ++x) {
            row[x + 1] = static_cast<char>((x / 7) ^ (y / 5));
        }
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, y < height ? Z_FULL_FLUSH : Z_FINISH);
            idat.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string header;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header += static_cast<char>(value >> shift);
        }
    }
    header += std::string("\x08\x00\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", idat) +
           pngChunk("IEND", "");
}

// Whether a picture is decoded is decided from its header, before anything
// is inflated: one whose decoding would not fit in the recompression's
// memory stays exactly as it is, though decoding it would make it smaller.
TEST(RecompressPictures, LeavesAPictureTooLargeToDecodeAsItIsWithoutDecodingIt) {
    const fs::path dir = fs::temp_directory_path() / ("huge-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "in.xlsx").string(), output = (dir / "out.xlsx").string();
    const engine::opc::RecompressLevels fast{1, 1, 0, 1, 1};
    const auto shrunk = [&](const std::string& png, engine::opc::RecompressMemory memory) {
        writePackage(input, {{"xl/worksheets/sheet1.xml", "<worksheet/>", ZIP_CM_DEFLATE},
                             {"xl/media/image1.png", png, ZIP_CM_DEFLATE}});
        tess::test::MemoryOutput out;
        const auto result = engine::opc::recompressPackage(input, out, 2, nullptr, fast, memory);
        writeFile(output, out.bytes());
        const std::string after = inflateAll(output).at("xl/media/image1.png");
        EXPECT_EQ(after == png, result.picturesShrunk == 0);
        return result.picturesShrunk == 1;
    };
    // 2.25 MB of image data, held three times over: room in the default
    // budget, none in one of 4 MiB.
    const std::string picture = greyPng(1500, 1500, true);
    EXPECT_TRUE(shrunk(picture, {}));
    EXPECT_FALSE(shrunk(picture, {engine::kWholePartLimit, std::uint64_t{4} << 20}));
    // 16,000 x 16,000: 256 MB of image data from a few hundred kilobytes.
    EXPECT_FALSE(shrunk(greyPng(16000, 16000, false), {}));
    fs::remove_all(dir);
}

}  // namespace
