// SPDX-License-Identifier: Apache-2.0
// Zip entries whose stored bytes cannot be what their headers say: a stored
// part whose bytes do not match its CRC, and an entry whose data runs into
// the next entry's local header. Neither may pass as a sound part.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/EngineError.h"
#include "engine/opc/Recompress.h"
#include "tests/support/MemoryOutput.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + static_cast<std::size_t>(k)] = static_cast<char>(value >> (8 * k));
    }
}

std::uint32_t get16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Where the local header and the central record of `name` begin.
struct Entry {
    std::size_t local = 0, central = 0, data = 0;
};

Entry entryOf(const std::string& zip, const std::string& name) {
    Entry e;
    e.local = zip.find(std::string("PK\x03\x04", 4));
    while (zip.compare(e.local + 30, name.size(), name) != 0) {
        e.local = zip.find(std::string("PK\x03\x04", 4), e.local + 4);
    }
    e.data = e.local + 30 + get16(zip, e.local + 26) + get16(zip, e.local + 28);
    e.central = zip.find(std::string("PK\x01\x02", 4));
    while (zip.compare(e.central + 46, name.size(), name) != 0) {
        e.central = zip.find(std::string("PK\x01\x02", 4), e.central + 4);
    }
    return e;
}

// A workbook with a stored picture before its styles part.
std::string workbookWithPicture(const tess::test::TempDir& dir) {
    const std::string path = dir.file("in.xlsx").toStdString();
    const auto generated = workbookParts({{"Sheet1", sheetXml("<sheetData/>")}});
    std::vector<std::pair<std::string, std::string>> parts(generated.begin(), generated.end());
    parts.insert(parts.begin() + 2, {"xl/media/image1.png", std::string(3000, 'p')});
    writeZip(path, parts);
    return path;
}

std::string openFailure(const std::string& path) {
    try {
        openWorkbook(path);
    } catch (const automation::Error& e) {
        return e.what();
    }
    return "opened";
}

}  // namespace

// The picture's sizes and CRC are made to cover the next entry's first bytes
// too, so that only where the data ends tells that anything is wrong.
TEST(DamagedEntries, DataRunningIntoTheNextLocalHeaderIsRefused) {
    tess::test::TempDir dir;
    const std::string path = workbookWithPicture(dir);
    std::string zip = readFile(path);
    const Entry png = entryOf(zip, "xl/media/image1.png");
    const std::uint32_t size = 3000 + 12;
    const std::uint32_t crc = crc32(zip.substr(png.data, size));
    for (std::size_t header : {png.local + 14, png.central + 16}) {
        put32(zip, header, crc);
        put32(zip, header + 4, size);
        put32(zip, header + 8, size);
    }
    writeFile(path, zip);

    const std::string failure = openFailure(path);
    EXPECT_NE(failure.find("damaged"), std::string::npos) << failure;
    EXPECT_NE(failure.find("image1.png"), std::string::npos) << failure;
    tess::test::MemoryOutput out;
    try {
        engine::opc::recompressPackage(path, out, 2);
        ADD_FAILURE() << "recompressed";
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.kind(), engine::ErrorKind::DamagedPackage) << e.what();
    }
}

// A stored part that recompression would deflate, one byte of it flipped: it
// is copied as it was, never deflated into a part that looks sound.
TEST(DamagedEntries, RecompressionCopiesAStoredPartWhoseBytesDoNotMatchItsChecksum) {
    tess::test::TempDir dir;
    const std::string path = dir.file("in.xlsb").toStdString();
    std::string records;
    for (int i = 0; i < 400; ++i) {
        records += "record " + std::to_string(i % 10) + ";";
    }
    writeZip(path, {{"[Content_Types].xml", "<Types/>"},
                    {"xl/worksheets/sheet1.bin", records},
                    {"xl/styles.bin", records}});
    std::string zip = readFile(path);
    const Entry sheet = entryOf(zip, "xl/worksheets/sheet1.bin");
    ASSERT_EQ(get16(zip, sheet.local + 8), 0u) << "the part must be stored";
    zip[sheet.data + 100] ^= 0x20;
    writeFile(path, zip);
    const std::string damaged = zip.substr(sheet.data, records.size());

    tess::test::MemoryOutput out;
    engine::opc::recompressPackage(path, out, 2);
    const Entry after = entryOf(out.bytes(), "xl/worksheets/sheet1.bin");
    EXPECT_EQ(get16(out.bytes(), after.local + 8), 0u) << "deflated";
    EXPECT_EQ(out.bytes().substr(after.data, damaged.size()), damaged);
    // The sound stored part beside it is deflated: recompression did run.
    const Entry styles = entryOf(out.bytes(), "xl/styles.bin");
    EXPECT_EQ(get16(out.bytes(), styles.local + 8), 8u);
}
