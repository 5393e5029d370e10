// SPDX-License-Identifier: Apache-2.0
// Reading a zip's central directory byte by byte: the same entries whether
// sizes and offsets sit in the classic fields or in Zip64 records, and
// entries that share their data refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/opc/ZipLayout.h"
#include "tests/support/TempDir.h"

namespace {

using engine::opc::readZipLayout;
using engine::opc::ZipLayout;

std::string le(std::uint64_t value, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

struct Stored {
    std::string name, data;
};

// A zip of stored entries. With zip64, every size and offset of the central
// directory and the end record holds its placeholder and the values are in
// Zip64 extra fields and a Zip64 end record, as writers do past 4 GiB.
// `pointAtFirst` makes every central record point at the first local header.
std::string zipOf(const std::vector<Stored>& entries, bool zip64, bool pointAtFirst = false) {
    std::string file, central;
    std::vector<std::uint64_t> offsets;
    for (const Stored& e : entries) {
        offsets.push_back(file.size());
        file += le(0x04034b50, 4) + le(45, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(0, 4) +
                le(e.data.size(), 4) + le(e.data.size(), 4) + le(e.name.size(), 2) + le(0, 2) +
                e.name + e.data;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Stored& e = entries[i];
        const std::uint64_t offset = pointAtFirst ? 0 : offsets[i];
        const std::string extra = zip64 ? le(1, 2) + le(24, 2) + le(e.data.size(), 8) +
                                              le(e.data.size(), 8) + le(offset, 8)
                                        : std::string();
        const std::uint64_t size = zip64 ? 0xFFFFFFFF : e.data.size();
        central += le(0x02014b50, 4) + le(45, 2) + le(45, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                   le(0, 4) + le(size, 4) + le(size, 4) + le(e.name.size(), 2) +
                   le(extra.size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                   le(zip64 ? 0xFFFFFFFF : offset, 4) + e.name + extra;
    }
    const std::uint64_t directoryOffset = file.size();
    file += central;
    if (zip64) {
        const std::uint64_t end64 = file.size();
        file += le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4) +
                le(entries.size(), 8) + le(entries.size(), 8) + le(central.size(), 8) +
                le(directoryOffset, 8);
        file += le(0x07064b50, 4) + le(0, 4) + le(end64, 8) + le(1, 4);
        return file + le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(0xFFFF, 2) + le(0xFFFF, 2) +
               le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0, 2);
    }
    return file + le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(entries.size(), 2) +
           le(entries.size(), 2) + le(central.size(), 4) + le(directoryOffset, 4) + le(0, 2);
}

ZipLayout layoutOf(const tess::test::TempDir& dir, const std::string& bytes) {
    const QString path = dir.write("package.zip", QByteArray::fromStdString(bytes));
    return readZipLayout(path.toStdString());
}

const std::vector<Stored> kEntries = {{"[Content_Types].xml", "<Types/>"},
                                      {"xl/workbook.xml", "<workbook/>"},
                                      {std::string("xl/a\0b.xml", 10), "data"}};

TEST(ZipLayout, Zip64RecordsGiveTheSameEntriesAsTheClassicFields) {
    tess::test::TempDir dir;
    const ZipLayout classic = layoutOf(dir, zipOf(kEntries, false));
    const ZipLayout zip64 = layoutOf(dir, zipOf(kEntries, true));
    EXPECT_FALSE(classic.zip64);
    EXPECT_TRUE(zip64.zip64);
    ASSERT_EQ(classic.entries.size(), kEntries.size());
    ASSERT_EQ(zip64.entries.size(), kEntries.size());
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        SCOPED_TRACE(i);
        // Names as stored, a NUL included: libzip would show a space.
        EXPECT_EQ(classic.entries[i].name, kEntries[i].name);
        EXPECT_EQ(zip64.entries[i].name, kEntries[i].name);
        EXPECT_EQ(zip64.entries[i].size, kEntries[i].data.size());
        EXPECT_EQ(zip64.entries[i].compressedSize, classic.entries[i].compressedSize);
        EXPECT_EQ(zip64.entries[i].localOffset, classic.entries[i].localOffset);
        EXPECT_EQ(zip64.entries[i].dataOffset, classic.entries[i].dataOffset);
    }
    EXPECT_EQ(zip64.directoryOffset, classic.directoryOffset);
}

TEST(ZipLayout, EntriesSharingTheirDataOrDirectoriesThatCannotHoldTheirCountAreRefused) {
    tess::test::TempDir dir;
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64);
        try {
            layoutOf(dir, zipOf(kEntries, zip64, true));
            ADD_FAILURE() << "read";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), engine::ErrorKind::DamagedPackage);
            EXPECT_NE(std::string(e.what()).find("share their data"), std::string::npos)
                << e.what();
        }
    }
    std::string counted = zipOf(kEntries, false);
    counted[counted.size() - 12] = '\x50';  // entries on this disk: 0x50 ...
    counted[counted.size() - 14] = '\x50';  // ... and in all, far past the directory
    EXPECT_THROW(layoutOf(dir, counted), engine::EngineError);
    EXPECT_THROW(layoutOf(dir, counted.substr(0, counted.size() / 2)), engine::EngineError);
}

}  // namespace
