// SPDX-License-Identifier: Apache-2.0
// Writing compound files anew: olefile must read back every entry as it was, with only the
// replaced streams' bytes changed, in either version.
#include <gtest/gtest.h>

#include <zlib.h>

#include <QTemporaryDir>

#include "tests/engine/cfb/CfbTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/FaultySave.h"
#include "tests/support/ScratchFile.h"

using namespace tess::test;
using engine::cfb::CompoundFile;

namespace {

const char* const kFixtures[] = {"poi-SimpleMacro.xls", "simple-macro-v4.xls",
                                 "sheetjs-pivot_table_test.xls", "poi-testEXCEL_95.xls"};

class CompoundFileWrite : public ::testing::Test {
  protected:
    // What olefile reads from `bytes`.
    View oleViewOf(const std::string& bytes) {
        const std::string path = dir_.filePath("written.xls").toStdString();
        writeFile(path, bytes);
        return oleView(path);
    }
    QTemporaryDir dir_;
};

// The line olefile gives for an entry whose bytes became `bytes`: only size and digest change.
std::string withBytes(const std::string& line, const std::string& bytes, unsigned long crc) {
    auto cut = line.rfind('\t');
    cut = line.rfind('\t', cut - 1);
    char digest[16];
    std::snprintf(digest, sizeof digest, ":%08lx", crc);
    return line.substr(0, cut + 1) + std::to_string(bytes.size()) + '\t' +
           std::to_string(bytes.size()) + digest;
}

// The root's size is the mini stream's, which follows the replaced streams.
View withoutMiniStreamSize(View view) {
    std::string& root = view[0];
    const auto end = root.rfind('\t');
    const auto start = root.rfind('\t', end - 1);
    root.replace(start + 1, end - start - 1, "*");
    return view;
}

unsigned long crcOf(const std::string& bytes) {
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// Bytes that show any misplaced or reordered sector.
std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

TEST_F(CompoundFileWrite, WritesEveryEntryBackAsRead) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const View before = oleView(dataFile(name));
        const CompoundFile file = CompoundFile::open(dataFile(name));
        const std::string bytes = written(file);
        EXPECT_EQ(oleViewOf(bytes), before);
        // And again through the engine's own reader, which is stricter than olefile.
        EXPECT_EQ(engineView(CompoundFile::fromBytes(bytes), before), before);
    }
}

// Replaced streams grow past and shrink below the mini stream cutoff, or become empty; every
// other entry, CLSIDs, state bits and timestamps included, stays as it was.
TEST_F(CompoundFileWrite, ReplacesStreamsAcrossTheCutoff) {
    for (const char* name : {"poi-SimpleMacro.xls", "simple-macro-v4.xls"}) {
        SCOPED_TRACE(name);
        const CompoundFile file = CompoundFile::open(dataFile(name));
        const std::size_t workbook = *file.child(0, u"Workbook");
        const std::size_t summary = *file.child(0, u"\x05SummaryInformation");
        const std::size_t compObj = *file.child(0,
                                                u"\x01"
                                                u"CompObj");
        ASSERT_GE(file.entries()[workbook].size, 4096u);
        ASSERT_LT(file.entries()[summary].size, 4096u);
        const std::map<std::size_t, std::string> replaced{
            {workbook, pattern(100, 1)}, {summary, pattern(9000, 2)}, {compObj, ""}};

        View expected = oleView(dataFile(name));
        for (const auto& [id, bytes] : replaced) {
            expected[id] = withBytes(expected[id], bytes, crcOf(bytes));
        }
        const std::string bytes = written(file, replaced);
        EXPECT_EQ(withoutMiniStreamSize(oleViewOf(bytes)), withoutMiniStreamSize(expected));
        const CompoundFile reread = CompoundFile::fromBytes(bytes);
        for (const auto& [id, content] : replaced) {
            EXPECT_EQ(reread.readStream(id), content);
        }
    }
}

// A stream large enough that the allocation table no longer fits the header's index.
TEST_F(CompoundFileWrite, WritesLargeStreamsWithAnIndexOfTheAllocationTable) {
    const CompoundFile file = CompoundFile::open(dataFile("poi-SimpleMacro.xls"));
    const std::size_t workbook = *file.child(0, u"Workbook");
    const std::string big = pattern(std::size_t{8} << 20, 3);
    const std::string bytes = written(file, {{workbook, big}});
    ASSERT_NE(tess::test::get32(bytes, 72), 0u) << "no allocation table index sectors written";

    View expected = oleView(dataFile("poi-SimpleMacro.xls"));
    expected[workbook] = withBytes(expected[workbook], big, crcOf(big));
    EXPECT_EQ(oleViewOf(bytes), expected);
    // Written in order, so it is read without a copy.
    const CompoundFile reread = CompoundFile::fromBytes(bytes);
    std::string buffer;
    EXPECT_EQ(reread.viewStream(workbook, buffer), big);
    EXPECT_TRUE(buffer.empty());
}

// A large old file written again: its index sectors are rebuilt and the sizes
// written whole, so olefile reads every entry as in the original.
TEST_F(CompoundFileWrite, WritesALargeOldFileBackAsRead) {
    const std::string path = dir_.filePath("old-large.xls").toStdString();
    tess::test::runCommand(
        "/usr/bin/python3 " +
        tess::test::quoted(tess::test::sourceFile("tests/engine/cfb/make_old_large.py")) + " " +
        tess::test::quoted(path));
    const View before = oleView(path);
    const std::string bytes = written(CompoundFile::open(path));
    EXPECT_GE(get32(bytes, 72), 2u);
    EXPECT_EQ(oleViewOf(bytes), before);
    EXPECT_EQ(engineView(CompoundFile::fromBytes(bytes), before), before);
}

// An entry left over from an earlier save, which no storage reaches, is not carried on: its
// sectors may belong to live streams by now.
TEST_F(CompoundFileWrite, FreesEntriesNoStorageReaches) {
    std::string bytes = readFile(dataFile("poi-SimpleMacro.xls"));
    const CompoundFile intact = CompoundFile::fromBytes(bytes);
    const std::size_t workbook = *intact.child(0, u"Workbook");
    const std::uint32_t orphan = intact.entries()[workbook].left;
    ASSERT_EQ(workbook, 1u);  // in the first directory sector, whose place the header gives
    put32(bytes, (get32(bytes, 48) + 1) * 512 + 128 + 68, 0xFFFFFFFF);

    const CompoundFile file = CompoundFile::fromBytes(bytes);
    EXPECT_EQ(file.entries()[orphan].name,
              u"\x01"
              u"CompObj");
    EXPECT_FALSE(file.child(0,
                            u"\x01"
                            u"CompObj"));
    EXPECT_THROW(file.readStream(orphan), engine::EngineError);

    View expected = oleView(dataFile("poi-SimpleMacro.xls"));
    expected.erase(orphan);
    expected[workbook] = oleViewOf(bytes)[workbook];
    const std::string out = written(file);
    EXPECT_EQ(withoutMiniStreamSize(oleViewOf(out)), withoutMiniStreamSize(expected));
    EXPECT_EQ(CompoundFile::fromBytes(out).entries()[orphan].type, engine::cfb::EntryType::Empty);
}

TEST_F(CompoundFileWrite, PassesOnTheOutputsErrors) {
    const CompoundFile file = CompoundFile::open(dataFile("poi-SimpleMacro.xls"));
    const std::size_t size = written(file).size();
    for (const std::uint64_t failAfter :
         {std::uint64_t{0}, std::uint64_t{600}, std::uint64_t{size / 2}, std::uint64_t{size - 1}}) {
        auto out = tess::test::scratchFile();
        const auto fault = tess::test::FaultySave::writesFailAfter(failAfter).install();
        try {
            file.write(out, {});
            ADD_FAILURE() << "a write failing after " << failAfter << " bytes succeeded";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), engine::ErrorKind::WriteFailed);
        }
    }
}

TEST_F(CompoundFileWrite, ReplacesOnlyStreams) {
    const CompoundFile file = CompoundFile::open(dataFile("poi-SimpleMacro.xls"));
    for (const std::size_t id :
         {std::size_t{0}, *file.child(0, u"_VBA_PROJECT_CUR"), std::size_t{10000}}) {
        MemoryOutput out;
        try {
            file.write(out, {{id, "x"}});
            ADD_FAILURE() << "replaced entry " << id;
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(e.kind(), engine::ErrorKind::NotAllowed);
        }
    }
}

}  // namespace
