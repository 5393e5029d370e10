// SPDX-License-Identifier: Apache-2.0
// Recompressing a package: every reader must see the same parts, with the
// same names, order, timestamps and extra fields, in fewer bytes.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/core/ZopfliDeflate.h"
#include "engine/opc/Recompress.h"
#include "engine/opc/ZipLayout.h"
#include "tests/support/Command.h"
#include "tests/support/FaultySave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/MemoryOutput.h"
#include "tests/support/ScratchFile.h"

namespace {

namespace fs = std::filesystem;
using engine::opc::zipField;
using tess::test::MemoryOutput;
using tess::test::readFile;
using tess::test::writeFile;

// libdeflate's strongest level without zopfli: for what does not depend on
// the deflater, at a fraction of the time.
constexpr engine::opc::RecompressLevels kLevel12{12, 12, 0, 12};

struct Part {
    std::string name, bytes;
    zip_int32_t method;  // ZIP_CM_STORE or ZIP_CM_DEFLATE
    std::uint32_t level = 1;
};

class TempFolder {
  public:
    TempFolder() : path_(fs::temp_directory_path() / ("recompress-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// A package as a quick writer leaves it: fast deflate, a stored XML part, a
// picture stored, a folder entry, an extra field and a fixed timestamp.
void writePackage(const std::string& path, const std::vector<Part>& parts) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const Part& p : parts) {
        if (p.name.back() == '/') {
            zip_dir_add(z, p.name.c_str(), 0);
            continue;
        }
        zip_source_t* s = zip_source_buffer(z, p.bytes.data(), p.bytes.size(), 0);
        const zip_int64_t i = zip_file_add(z, p.name.c_str(), s, 0);
        ASSERT_GE(i, 0);
        const auto index = static_cast<zip_uint64_t>(i);
        zip_set_file_compression(z, index, p.method, p.level);
        zip_file_set_mtime(z, index, 1700000000 + static_cast<time_t>(i) * 2, 0);
        const zip_uint8_t extra[] = {1, 2, 3, 4};
        zip_file_extra_field_set(z, index, 0xCAFE, ZIP_EXTRA_FIELD_NEW, extra, 4,
                                 ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
    }
    ASSERT_EQ(zip_close(z), 0);
}

std::string repetitiveXml(int rows) {
    std::string xml = "<?xml version=\"1.0\"?><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"" +
               std::to_string(r % 7) + "\"><v>" + std::to_string(r * 37 % 1013) + "</v></c></row>";
    }
    return xml + "</sheetData>";
}

std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Letters in long runs, which zopfli deflates many times faster than text,
// with matches at every distance up to its window.
std::string sparseText(std::size_t size) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; i += 997) {
        text[i] = static_cast<char>('b' + (i / 997 * 7) % 23);
    }
    return text;
}

std::vector<Part> samplePackage() {
    std::string picture(20000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<char>((i * 7919) ^ (i >> 3));
    }
    return {{"[Content_Types].xml", "<Types>" + std::string(300, ' ') + "</Types>", ZIP_CM_STORE},
            {"xl/", "", ZIP_CM_STORE},
            {"xl/worksheets/sheet1.xml", repetitiveXml(4000), ZIP_CM_DEFLATE},
            {"xl/media/image1.png", picture, ZIP_CM_STORE},
            {"xl/styles.xml", repetitiveXml(50), ZIP_CM_DEFLATE, 9},
            {"xl/worksheets/sheet2.xml", repetitiveXml(3000), ZIP_CM_DEFLATE}};
}

engine::opc::ZipLayout directoryOf(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    auto dir = engine::opc::readZipLayout(f);
    std::fclose(f);
    return dir;
}

// Every part as libzip, an independent reader, inflates it.
std::vector<std::pair<std::string, std::string>> inflateAll(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> parts;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(z, nullptr) << error;
    if (!z) {
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(f, bytes.data(), bytes.size()), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        parts.emplace_back(st.name, bytes);
    }
    zip_discard(z);
    return parts;
}

// The bytes of a central record that must not change: everything but the
// method, version needed, compressed size and offset.
std::string stableFields(std::string record) {
    for (std::size_t at : {6, 7, 10, 11, 20, 21, 22, 23, 42, 43, 44, 45}) {
        record[at] = 0;
    }
    return record;
}

// A caller with no thread to read the counters from hears of each part
// as it is done, up to the whole.
TEST(Recompress, CallsBackAfterEachPartWhenRunOnTheCallingThread) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx");
    writePackage(input, samplePackage());
    MemoryOutput out;
    engine::opc::RecompressProgress progress;
    std::vector<std::uint64_t> seen;
    progress.advanced = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, progress.total.load());
        seen.push_back(done);
    };
    engine::opc::recompressPackage(input, out, 0, &progress);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0u);
    EXPECT_EQ(seen.back(), progress.total.load());
}

TEST(Recompress, KeepsEveryPartAndItsEntryWhileShrinkingThePackage) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    writePackage(input, samplePackage());
    MemoryOutput out;
    engine::opc::RecompressProgress progress;
    const auto result = engine::opc::recompressPackage(input, out, 2, &progress);
    writeFile(output, out.bytes());

    EXPECT_EQ(inflateAll(output), inflateAll(input));
    EXPECT_LT(out.bytes().size(), readFile(input).size());
    EXPECT_EQ(result.bytesAfter, out.bytes().size());
    EXPECT_EQ(progress.done.load(), progress.total.load());

    const auto before = directoryOf(input), after = directoryOf(output);
    ASSERT_EQ(before.entries.size(), after.entries.size());
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        const auto &b = before.entries[i], &a = after.entries[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(stableFields(b.centralRecord), stableFields(a.centralRecord));
        EXPECT_LE(a.compressedSize, b.compressedSize);
        EXPECT_EQ(a.localHeader.substr(10, 8), b.localHeader.substr(10, 8));  // time, date, CRC
        EXPECT_EQ(a.localHeader.substr(26), b.localHeader.substr(26));  // name and extra field
    }
    // The stored XML part is deflated, and so is the stored picture, whose
    // patterned bytes deflate well.
    EXPECT_EQ(after.entries[0].method, 8);
    EXPECT_EQ(after.entries[3].method, 8);
    EXPECT_LT(after.entries[3].compressedSize, before.entries[3].compressedSize);
    EXPECT_LT(after.entries[2].compressedSize, before.entries[2].compressedSize);
}

TEST(Recompress, GivesTheSameBytesWithAnyNumberOfThreadsAndIsStableOnASecondPass) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx");
    std::vector<Part> parts;
    for (int i = 0; i < 24; ++i) {
        parts.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml",
                         repetitiveXml(100 + i * 40), ZIP_CM_DEFLATE});
    }
    writePackage(input, parts);
    MemoryOutput one, three, none;
    engine::opc::recompressPackage(input, one, 1, nullptr, kLevel12);
    engine::opc::recompressPackage(input, three, 3, nullptr, kLevel12);
    // No thread at all, as a build without threads runs it.
    engine::opc::recompressPackage(input, none, 0, nullptr, kLevel12);
    EXPECT_EQ(one.bytes(), three.bytes());
    EXPECT_EQ(one.bytes(), none.bytes());

    const std::string first = dir.file("first.xlsx");
    writeFile(first, one.bytes());
    MemoryOutput again;
    const auto result = engine::opc::recompressPackage(first, again, 2, nullptr, kLevel12);
    EXPECT_EQ(again.bytes(), one.bytes());
    EXPECT_EQ(result.partsRecompressed, 0);
}

// Each part is deflated at its own size's level: a fault that ignored the
// levels asked for, or the size they change at, changes these sizes.
TEST(Recompress, DeflatesEachPartAtTheLevelForItsSize) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx");
    const std::string small = repetitiveXml(2000), large = repetitiveXml(6000);
    writePackage(input,
                 {{"xl/small.xml", small, ZIP_CM_STORE}, {"xl/large.xml", large, ZIP_CM_STORE}});
    const auto sizes = [&](engine::opc::RecompressLevels levels) {
        MemoryOutput out;
        engine::opc::recompressPackage(input, out, 2, nullptr, levels);
        const std::string path = dir.file("out.xlsx");
        writeFile(path, out.bytes());
        EXPECT_EQ(inflateAll(path), inflateAll(input));
        const auto zip = directoryOf(path);
        return std::vector<std::uint64_t>{zip.entries[0].compressedSize,
                                          zip.entries[1].compressedSize};
    };
    const auto fast = sizes({1, 1, large.size()}), best = sizes(kLevel12);
    ASSERT_GT(fast[0], best[0]);
    ASSERT_GT(fast[1], best[1]);
    const auto mixed = sizes({12, 1, small.size()});
    EXPECT_EQ(mixed[0], best[0]);
    EXPECT_EQ(mixed[1], fast[1]);
}

// The smallest output takes, part by part, the smaller of libdeflate's
// strongest level and zopfli, whether the part was stored or deflated, a
// picture or XML; each stays byte-identical once inflated.
TEST(Recompress, BestKeepsTheSmallerOfLevel12AndZopfliForEveryPart) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    auto parts = samplePackage();
    parts.push_back({"xl/sharedStrings.xml", repetitiveXml(400), ZIP_CM_STORE});
    // Stored by its writer, kept stored but here.
    parts.push_back({"xl/embeddings/Book1.xlsx", repetitiveXml(300), ZIP_CM_STORE});
    writePackage(input, parts);
    const auto packed = [&](engine::opc::RecompressLevels levels) {
        MemoryOutput out;
        engine::opc::recompressPackage(input, out, 2, nullptr, levels);
        writeFile(output, out.bytes());
        EXPECT_EQ(inflateAll(output), inflateAll(input));
        return directoryOf(output);
    };
    const auto level12 = packed(kLevel12), best = packed(engine::opc::kBestLevels);
    const auto plain = inflateAll(input);
    ASSERT_EQ(best.entries.size(), plain.size());
    int smaller = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].first.back() == '/') {
            continue;
        }
        SCOPED_TRACE(plain[i].first);
        const std::uint64_t zopfli =
            engine::zopfliDeflate(plain[i].second, engine::opc::kZopfliIterations,
                                  engine::DeflateWrapping::Raw)
                .size();
        EXPECT_EQ(best.entries[i].compressedSize,
                  std::min(level12.entries[i].compressedSize, zopfli));
        smaller += best.entries[i].compressedSize < level12.entries[i].compressedSize ? 1 : 0;
    }
    EXPECT_GE(smaller, 3);
    EXPECT_LT(best.fileSize, level12.fileSize);
    EXPECT_EQ(level12.entries.back().method, 0);
    EXPECT_EQ(best.entries.back().method, 8);

    // zopfli only up to its size limit: a part above it keeps level 12's data.
    std::size_t largestWon = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (best.entries[i].compressedSize < level12.entries[i].compressedSize &&
            plain[i].second.size() > plain[largestWon].second.size()) {
            largestWon = i;
        }
    }
    const auto limited = packed(
        {12, 12, 0, 12, 9, {engine::opc::kZopfliIterations, plain[largestWon].second.size() - 1}});
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i].first);
        EXPECT_EQ(limited.entries[i].compressedSize, i == largestWon
                                                         ? level12.entries[i].compressedSize
                                                         : best.entries[i].compressedSize);
    }
}

// zopfli fed a piece at a time holds one block and the window before it,
// and must give the very bytes of zopfli on the whole input: at a block's
// edges (the last block marked as last, a half-filled byte carried over, the
// window matched into) and whatever pieces the input comes in.
TEST(Recompress, ZopfliStreamGivesTheBytesOfZopfliOnTheWholeInput) {
    constexpr std::size_t kBlock = engine::ZopfliStream::kBlock;
    const std::string text = sparseText(kBlock + 100000);
    for (const std::size_t size : {std::size_t{0}, std::size_t{777}, kBlock, kBlock + 100000}) {
        const std::string_view input(text.data(), size);
        std::string streamed;
        engine::ZopfliStream stream(1, [&](std::string_view bytes) { streamed += bytes; });
        for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 7 + 3) {
            stream.add(input.substr(at, piece));
        }
        stream.finish();
        EXPECT_EQ(streamed, engine::zopfliDeflate(input, 1, engine::DeflateWrapping::Raw))
            << size << " bytes";
    }
}

// A part too large to hold whole goes through zopfli as a stream, whether
// its plain bytes fit in the budget or not, and keeps zopfli's bytes where
// they are smaller than the other deflater's.
TEST(Recompress, BestTakesZopflisBytesForPartsTooLargeToHoldWhole) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    const std::string sheet = sparseText(engine::ZopfliStream::kBlock + 50000);
    writePackage(input, {{"xl/styles.xml", repetitiveXml(30), ZIP_CM_DEFLATE},
                         {"xl/worksheets/sheet1.xml", sheet, ZIP_CM_DEFLATE}});
    const std::uint64_t zopfli =
        engine::zopfliDeflate(sheet, 1, engine::DeflateWrapping::Raw).size();
    const engine::opc::RecompressLevels levels{12, 12, 0, 12, 9, {1, UINT64_MAX}};
    const std::uint64_t limit = 256 << 10;
    // Whole, over the whole-part limit but in the budget, and streamed.
    const engine::opc::RecompressMemory memories[] = {
        {}, {limit, engine::kRecompressMemory}, {limit, std::uint64_t{3} << 20}};
    for (const auto& memory : memories) {
        SCOPED_TRACE(memory.total);
        MemoryOutput out;
        const auto result = engine::opc::recompressPackage(input, out, 2, nullptr, levels, memory);
        writeFile(output, out.bytes());
        EXPECT_EQ(inflateAll(output), inflateAll(input));
        EXPECT_EQ(directoryOf(output).entries[1].compressedSize, zopfli);
        EXPECT_EQ(result.partsStreamed, memory.wholePart == limit ? 1 : 0);
    }
}

// One thread takes parts of a few kilobytes, then of megabytes (buffers in
// huge pages), then kilobytes again, reusing its buffers: every part must
// come out whole. AddressSanitizer catches a buffer shorter than it claims.
TEST(Recompress, KeepsPartsOfMegabytesThroughBuffersThatGrowAndAreReused) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    writePackage(input, {{"xl/a.xml", repetitiveXml(300), ZIP_CM_STORE},
                         {"xl/b.xml", repetitiveXml(60000), ZIP_CM_STORE},
                         {"xl/c.xml", repetitiveXml(90000), ZIP_CM_DEFLATE},
                         {"xl/d.xml", repetitiveXml(200), ZIP_CM_STORE}});
    MemoryOutput out;
    engine::opc::recompressPackage(input, out, 1, nullptr, {1, 1, 0, 1});
    writeFile(output, out.bytes());
    EXPECT_EQ(inflateAll(output), inflateAll(input));
    for (const auto& e : directoryOf(output).entries) {
        EXPECT_EQ(e.method, 8) << e.name;
    }
}

// Whole in memory and streamed alike: a part is "repaired" by neither.
TEST(Recompress, CopiesAPartWhoseDataDoesNotMatchItsChecksum) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx");
    writePackage(input, {{"a.xml", repetitiveXml(500), ZIP_CM_DEFLATE},
                         {"b.xml", repetitiveXml(600), ZIP_CM_DEFLATE}});
    std::string bytes = readFile(input);
    const auto dirBefore = directoryOf(input);
    bytes[dirBefore.entries[0].dataOffset + 100] ^= 0x55;  // damages a.xml's data
    writeFile(input, bytes);

    // Whole, whole with its new data bounded, streamed.
    const engine::opc::RecompressMemory memories[] = {
        {}, {1024, engine::kRecompressMemory}, {1024, 1024}};
    for (const auto& memory : memories) {
        SCOPED_TRACE(memory.total);
        MemoryOutput out;
        const auto result =
            engine::opc::recompressPackage(input, out, 2, nullptr, kLevel12, memory);
        EXPECT_EQ(result.partsStreamed, memory.total == 1024 ? 1 : 0);
        const std::string output = dir.file("out.xlsx");
        writeFile(output, out.bytes());
        const auto dirAfter = directoryOf(output);
        const auto& a = dirBefore.entries[0];
        EXPECT_EQ(out.bytes().substr(a.localOffset, a.spanEnd - a.localOffset),
                  bytes.substr(a.localOffset, a.spanEnd - a.localOffset));
        EXPECT_LT(dirAfter.entries[1].compressedSize, dirBefore.entries[1].compressedSize);
    }
}

// Parts larger than the whole-part limit go through the streaming deflater:
// each inflates to exactly its old bytes, a stored one becomes deflated with
// the version its method needs, one that does not get smaller is copied as
// it was, and a budget smaller than two parts' needs only makes threads
// wait, never changes a byte.
TEST(Recompress, StreamsPartsOverTheWholePartLimitToTheSameBytes) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    writePackage(input, {{"[Content_Types].xml", repetitiveXml(20), ZIP_CM_DEFLATE},
                         {"xl/worksheets/sheet1.xml", repetitiveXml(40000), ZIP_CM_DEFLATE},
                         {"xl/stored.xml", repetitiveXml(30000), ZIP_CM_STORE},
                         {"xl/noise.bin", noise(1500000), ZIP_CM_STORE},
                         {"xl/styles.xml", repetitiveXml(3000), ZIP_CM_DEFLATE}});
    const engine::opc::RecompressMemory small{std::uint64_t{1} << 20, std::uint64_t{3} << 20};
    MemoryOutput out;
    const auto result =
        engine::opc::recompressPackage(input, out, 2, nullptr, engine::opc::kStandardLevels, small);
    writeFile(output, out.bytes());
    EXPECT_EQ(inflateAll(output), inflateAll(input));
    EXPECT_EQ(result.partsStreamed, 2);
    EXPECT_EQ(result.partsRecompressed, 4);

    const auto before = directoryOf(input), after = directoryOf(output);
    for (std::size_t i : {1, 2}) {
        SCOPED_TRACE(before.entries[i].name);
        EXPECT_EQ(after.entries[i].method, 8);
        EXPECT_LT(after.entries[i].compressedSize, before.entries[i].compressedSize);
        EXPECT_GE(zipField(after.entries[i].localHeader, 4, 2), 20);
        EXPECT_GE(zipField(after.entries[i].centralRecord, 6, 2), 20);
    }
    const auto& noisy = before.entries[3];
    EXPECT_EQ(after.entries[3].method, 0);
    EXPECT_EQ(out.bytes().substr(after.entries[3].localOffset, noisy.spanEnd - noisy.localOffset),
              readFile(input).substr(noisy.localOffset, noisy.spanEnd - noisy.localOffset));

    for (int threads : {0, 1, 4}) {
        MemoryOutput again;
        engine::opc::recompressPackage(input, again, threads, nullptr, engine::opc::kStandardLevels,
                                       small);
        EXPECT_EQ(again.bytes(), out.bytes()) << threads << " threads";
    }

    // Over the limit but with room in the budget: deflated whole all the
    // same and checked a piece at a time, into the bytes a save without the
    // limit writes.
    MemoryOutput bounded, whole;
    const auto inBudget =
        engine::opc::recompressPackage(input, bounded, 2, nullptr, engine::opc::kStandardLevels,
                                       {std::uint64_t{1} << 20, engine::kRecompressMemory});
    engine::opc::recompressPackage(input, whole, 2, nullptr, engine::opc::kStandardLevels,
                                   {std::uint64_t{1} << 30, std::uint64_t{1} << 30});
    EXPECT_EQ(inBudget.partsStreamed, 0);
    EXPECT_EQ(inBudget.partsRecompressed, 4);
    EXPECT_EQ(bounded.bytes(), whole.bytes());
}

// A part over the whole-part limit whose new data is smaller than its
// stored data but too large for the bound it is deflated whole into is
// streamed instead, not left as it was.
TEST(Recompress, StreamsAPartWhoseNewDataPassesTheBoundButIsStillSmaller) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    std::string hex;
    for (const char c : noise(std::size_t{5} << 20)) {
        hex += "0123456789abcdef"[c & 15];
        hex += "0123456789abcdef"[(c >> 4) & 15];
    }
    writePackage(input, {{"xl/worksheets/sheet1.xml", hex, ZIP_CM_STORE}});
    MemoryOutput out;
    const auto result =
        engine::opc::recompressPackage(input, out, 1, nullptr, {1, 1, 0, 1, 1},
                                       {std::uint64_t{1} << 20, engine::kRecompressMemory});
    writeFile(output, out.bytes());
    EXPECT_EQ(inflateAll(output), inflateAll(input));
    const auto after = directoryOf(output);
    const auto& sheet = after.entries[0];
    EXPECT_EQ(sheet.method, 8);
    EXPECT_GT(sheet.compressedSize, std::uint64_t{4} << 20);
    EXPECT_LT(sheet.compressedSize, hex.size());
    EXPECT_EQ(result.partsStreamed, 1);
}

TEST(Recompress, RefusesDamagedPackagesAndPassesOnWriteFailures) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx");
    writePackage(input, samplePackage());
    const std::string whole = readFile(input);
    const auto expectKind = [&](const std::string& bytes, engine::ErrorKind kind) {
        const std::string path = dir.file("bad.xlsx");
        writeFile(path, bytes);
        MemoryOutput out;
        try {
            engine::opc::recompressPackage(path, out, 2, nullptr, kLevel12);
            ADD_FAILURE() << "accepted";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
        }
    };
    expectKind("", engine::ErrorKind::NotAWorkbook);
    expectKind(whole.substr(0, whole.size() / 2), engine::ErrorKind::DamagedPackage);
    std::string offsets = whole;  // the directory said to start past the end
    const auto end = offsets.size() - 22;
    offsets[end + 16] = '\xF0';
    offsets[end + 17] = '\xFF';
    expectKind(offsets, engine::ErrorKind::DamagedPackage);
    std::string header = whole;  // the first local header's signature gone
    header[0] = 'X';
    expectKind(header, engine::ErrorKind::DamagedPackage);

    for (int threads : {2, 0}) {
        auto full = tess::test::scratchFile();
        const auto fault = tess::test::FaultySave::writesFailAfter(1000).install();
        try {
            engine::opc::recompressPackage(input, full, threads, nullptr, kLevel12);
            ADD_FAILURE() << "a failed write passed for success";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), engine::ErrorKind::WriteFailed);
            EXPECT_STREQ(e.what(), "No space left on device");
        }
    }
}

// The 16-bit field of a part's local header and central record at these
// offsets, read from or written into the file's bytes.
std::uint32_t headerField(const std::string& bytes, std::size_t record, std::size_t at) {
    return static_cast<unsigned char>(bytes[record + at]) |
           static_cast<unsigned char>(bytes[record + at + 1]) << 8;
}

void setHeaderFields(std::string& bytes, const std::string& name, std::size_t local,
                     std::size_t central, std::uint32_t value) {
    for (auto p = bytes.find(name); p != std::string::npos; p = bytes.find(name, p + 1)) {
        const bool isLocal = p >= 30 && bytes.compare(p - 30, 4, "PK\x03\x04") == 0;
        const bool isCentral = p >= 46 && bytes.compare(p - 46, 4, "PK\x01\x02") == 0;
        if (isLocal || isCentral) {
            const std::size_t at = isLocal ? p - 30 + local : p - 46 + central;
            bytes[at] = static_cast<char>(value & 0xFF);
            bytes[at + 1] = static_cast<char>(value >> 8);
        }
    }
}

// A stored part that becomes deflated needs a reader of zip 2.0; a writer
// may keep a system in the version field's high byte, and deflate options
// in the flags that meant nothing for stored data. Strict readers compare
// the local header with the central record, field by field.
TEST(Recompress, FieldsThatGoWithAPartsMethodChangeWithItAlike) {
    TempFolder dir;
    const std::string input = dir.file("in.xlsx"), output = dir.file("out.xlsx");
    writePackage(input, {{"xl/a.xml", repetitiveXml(300), ZIP_CM_STORE},
                         {"xl/b.xml", repetitiveXml(400), ZIP_CM_STORE},
                         {"xl/c.xml", repetitiveXml(500), ZIP_CM_DEFLATE}});
    std::string bytes = readFile(input);
    setHeaderFields(bytes, "xl/a.xml", 4, 6, 0x030A);  // Unix, 1.0
    setHeaderFields(bytes, "xl/b.xml", 6, 8, 0x0006);  // flags: "super fast"
    writeFile(input, bytes);
    MemoryOutput out;
    engine::opc::recompressPackage(input, out, 2, nullptr, engine::opc::kStandardLevels);
    writeFile(output, out.bytes());

    EXPECT_EQ(inflateAll(output), inflateAll(input));
    const std::string written = out.bytes();
    for (const auto& e : directoryOf(output).entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.method, 8);
        const std::uint32_t version = headerField(e.localHeader, 0, 4);
        EXPECT_GE(version & 0xFF, 20u);
        EXPECT_EQ(version >> 8, e.name == "xl/a.xml" ? 3u : 0u);
        if (e.name != "xl/c.xml") {
            EXPECT_EQ(headerField(e.localHeader, 0, 6) & 0x6, 0u);
        }
        // Version, flags, method, time, date, CRC and sizes: the same in both.
        EXPECT_EQ(e.localHeader.substr(4, 22), e.centralRecord.substr(6, 22));
    }
    // unzip's test compares both records of every entry and each CRC.
    const auto unzip = tess::test::runCommand("unzip -tqq '" + output + "' 2>&1");
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    EXPECT_EQ(unzip.output, "");
}

TEST(Recompress, DeflatesOnlyStoredPartsApplicationsThemselvesDeflate) {
    EXPECT_TRUE(engine::opc::mayDeflateStoredPart("xl/worksheets/sheet1.XML"));
    EXPECT_TRUE(engine::opc::mayDeflateStoredPart("_rels/.rels"));
    EXPECT_TRUE(engine::opc::mayDeflateStoredPart("xl/vbaProject.bin"));
    EXPECT_FALSE(engine::opc::mayDeflateStoredPart("xl/media/image1.jpeg"));
    EXPECT_FALSE(engine::opc::mayDeflateStoredPart("xl/embeddings/Book1.xlsx"));
}

}  // namespace
