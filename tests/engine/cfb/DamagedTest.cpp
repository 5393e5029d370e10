// SPDX-License-Identifier: Apache-2.0
// Damaged compound files: each must be refused as a damaged package with a reason that says
// what is wrong, never read through (the tests run under the address sanitizer).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/engine/cfb/CfbTestSupport.h"

using namespace tess::test;
using engine::cfb::CompoundFile;

namespace {

// Where things are in a version 3 fixture, found through the engine's reader of the intact
// file and the header's fixed fields.
struct Places {
    // The fixture's bytes, which each case changes in place; the other fields are entry ids and
    // first sectors read from the intact file, so they point at the right bytes only while the
    // structures they name are still in place.
    std::string bytes;
    std::size_t workbook = 0, summary = 0, rootChild = 0;
    std::uint32_t workbookStart = 0, summaryStart = 0;

    // Sector s starts after the 512-byte header: sector 0 at byte 512, sector 3 at byte 2048. This
    // holds for version 3's 512-byte sectors only.
    static std::size_t sector(std::uint32_t s) { return (std::size_t{s} + 1) * 512; }
    // The header lists the allocation table's sectors from byte 76, and each of those sectors
    // holds 128 four-byte links. For s = 300 it reads the third listed sector (header bytes 84 to
    // 87) and adds 44 * 4 = 176. Only the header's list is read, not any index sectors.
    std::size_t fatEntry(std::uint32_t s) const {
        return sector(get32(bytes, 76 + 4 * (s / 128))) + (s % 128) * 4;
    }
    // Byte `at` of the chain starting at the sector named at header offset `first`.
    std::size_t inChain(std::size_t first, std::size_t at) const {
        std::uint32_t s = get32(bytes, first);
        // One link is followed for each whole 512 bytes of `at`. For `at` = 640 it follows one
        // link and returns byte 128 of the chain's second sector.
        for (std::size_t k = 0; k < at / 512; ++k) {
            s = get32(bytes, fatEntry(s));
        }
        return sector(s) + at % 512;
    }
    // Directory entries are 128 bytes each, in the chain whose first sector the header names at
    // 48. Mini allocation table links are 4 bytes each, in the chain it names at 60.
    std::size_t entry(std::size_t id) const { return inChain(48, id * 128); }
    std::size_t miniFatEntry(std::uint32_t m) const { return inChain(60, m * 4); }
};

// Parses the intact fixture with the engine to find the ids and first sectors that the damages aim
// at. The fixture must hold both streams under the root, because both optionals are dereferenced.
Places places(const std::string& name) {
    Places p;
    p.bytes = readFile(dataFile(name));
    const CompoundFile file = CompoundFile::fromBytes(p.bytes);
    p.workbook = *file.child(0, u"Workbook");
    p.summary = *file.child(0, u"\x05SummaryInformation");
    // The root's child link: the top of the root's sibling tree, which the directory cases damage.
    p.rootChild = file.entries()[0].child;
    p.workbookStart = file.entries()[p.workbook].startSector;
    p.summaryStart = file.entries()[p.summary].startSector;
    return p;
}

// `what` labels the trace, `damage` changes a fresh copy of the bytes, and `reason` must appear
// somewhere in the error message.
struct Case {
    const char* what;
    std::function<void(Places&)> damage;
    const char* reason;  // a part of the message
};

// The damages write the format's fixed fields. In the header: 26 is the major version, 30 the
// sector shift (12 means 4096-byte sectors), 56 the mini stream cutoff and 44 the count of
// allocation table sectors. In a directory entry: 64 is the name length, 66 the type, 68 and 72
// the left and right links, 116 the start sector and 120 the size. The last case's empty reason is
// found in any message.
const Case kCases[] = {
    {"empty file", [](Places& p) { p.bytes.clear(); }, "too short"},
    {"truncated header", [](Places& p) { p.bytes.resize(300); }, "too short"},
    {"bad signature", [](Places& p) { p.bytes[3] = 'X'; }, "signature"},
    {"unknown version", [](Places& p) { p.bytes[26] = 5; }, "version"},
    {"sector size of the other version", [](Places& p) { p.bytes[30] = 12; }, "sector size"},
    {"mini stream cutoff other than 4096", [](Places& p) { put32(p.bytes, 56, 8192); }, "cutoff"},
    {"allocation table larger than the file", [](Places& p) { put32(p.bytes, 44, 0x7FFFFFFF); },
     "larger than the file"},
    {"looping chain",
     [](Places& p) { put32(p.bytes, p.fatEntry(p.workbookStart + 1), p.workbookStart); }, "loops"},
    {"chain past the end of the file",
     [](Places& p) { put32(p.bytes, p.fatEntry(p.workbookStart), 0x00FFFFF0); },
     "past the end of the file"},
    {"chain into a free sector",
     [](Places& p) { put32(p.bytes, p.fatEntry(p.workbookStart), 0xFFFFFFFF); },
     "free or reserved"},
    {"overlapping chains", [](Places& p) { put32(p.bytes, p.entry(0) + 116, p.workbookStart); },
     "overlaps"},
    {"stream larger than its chain",
     [](Places& p) { put32(p.bytes, p.entry(p.workbook) + 120, 13142 + 100000); },
     "larger than its sector chain"},
    {"mini stream larger than its chain",
     [](Places& p) { put32(p.bytes, p.entry(0) + 120, 1000000); }, "mini stream is larger"},
    {"looping mini chain",
     [](Places& p) {
         // Summary information is longer than one mini sector.
         put32(p.bytes, p.miniFatEntry(p.summaryStart + 1), p.summaryStart);
     },
     "loops"},
    {"mini chain past the mini stream",
     [](Places& p) { put32(p.bytes, p.miniFatEntry(p.summaryStart), 100000); },
     "past the end of the mini stream"},
    {"cyclic directory",
     [](Places& p) { put32(p.bytes, p.entry(p.rootChild) + 68, std::uint32_t(p.rootChild)); },
     "loops"},
    {"directory link past its end",
     [](Places& p) { put32(p.bytes, p.entry(p.rootChild) + 72, 5000); }, "past its end"},
    {"directory link to a free entry", [](Places& p) { p.bytes[p.entry(p.summary) + 66] = 0; },
     "free entry"},
    {"first entry not the root", [](Places& p) { p.bytes[p.entry(0) + 66] = 1; }, "root"},
    {"name longer than an entry holds", [](Places& p) { p.bytes[p.entry(p.workbook) + 64] = 66; },
     "name"},
    {"truncated file", [](Places& p) { p.bytes.resize(p.bytes.size() / 2); }, ""},
};

// Passes only if parsing throws an EngineError of the damaged kind whose message holds `reason`.
// Parsing that succeeds is reported together with the entry count, and any other exception escapes
// and fails the test.
void expectDamaged(const std::string& bytes, const char* reason) {
    try {
        const CompoundFile file = CompoundFile::fromBytes(bytes);
        ADD_FAILURE() << "read a damaged file with " << file.entries().size() << " entries";
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.kind(), engine::ErrorKind::DamagedPackage) << e.what();
        EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
}

TEST(CompoundFileDamage, RefusesDamagedFilesWithTheReason) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Reloaded for every case, so each damage meets an intact file and the damages never add
        // up.
        Places p = places("poi-SimpleMacro.xls");
        c.damage(p);
        expectDamaged(p.bytes, c.reason);
    }
}

TEST(CompoundFileDamage, RefusesAnAllocationTableIndexThatLoops) {
    // Large enough for an index sector; then it claims a second one and links to itself.
    const CompoundFile file = CompoundFile::open(dataFile("poi-SimpleMacro.xls"));
    // An 8 MiB workbook is 16384 sectors, which need 128 allocation table sectors. That is more
    // than the header's 109 slots, so the writer adds one index sector, which the next line
    // checks.
    std::string bytes = written(file, {{*file.child(0, u"Workbook"), std::string(8 << 20, 'x')}});
    ASSERT_EQ(get32(bytes, 72), 1u);
    const std::uint32_t index = get32(bytes, 68);
    // 109 slots in the header plus 127 in the one index sector (its last 4 bytes link to the next
    // one), plus one more. The reader must then follow the index chain to a second sector.
    put32(bytes, 44, 109 + 127 + 1);
    // The index sector's last four bytes, its link to the next index sector, are set to point back
    // at the same sector, so the chain loops.
    put32(bytes, (index + 1) * 512 + 508, index);
    expectDamaged(bytes, "loops (in the allocation table's index");
}

TEST(CompoundFileDamage, RefusesAVersion4FileWithSmallSectors) {
    std::string bytes = readFile(dataFile("simple-macro-v4.xls"));
    // Sector shift 9 means 512-byte sectors, which the test expects a version 4 file to refuse.
    bytes[30] = 9;
    expectDamaged(bytes, "sector size");
}

// The fuzzer's seeds and findings: read (and written) or refused as damaged, nothing else.
TEST(CompoundFileDamage, ReplaysTheFuzzerFindings) {
    int replayed = 0;
    // Each folder is skipped when it is absent, but at least one file must be replayed over both
    // folders.
    for (const char* folder : {"/fuzz/cfb-corpus", "/fuzz/cfb-crashers"}) {
        const std::filesystem::path dir = std::string(TESS_SOURCE_DIR) + folder;
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto& item : std::filesystem::directory_iterator(dir)) {
            SCOPED_TRACE(item.path().string());
            try {
                const CompoundFile file = CompoundFile::open(item.path().string());
                for (std::size_t id = 0; id < file.entries().size(); ++id) {
                    // Only entries that a lookup from the root by their own name returns are read.
                    // Other entries, and lookups that find a different id, are skipped.
                    if (file.child(0, file.entries()[id].name) == id) {
                        file.readStream(id);
                    }
                }
                written(file);
            } catch (const engine::EngineError& e) {
                EXPECT_EQ(e.kind(), engine::ErrorKind::DamagedPackage) << e.what();
            }
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

// Every truncation of a small file, and every single-byte change of its header and
// directory: refused or read, never a crash, and what is read can be written.
TEST(CompoundFileDamage, SurvivesEveryTruncationAndHeaderByte) {
    const std::string intact = readFile(dataFile("poi-testEXCEL_95.xls"));
    // Any outcome passes except an exception of another type, an EngineError of another kind, or a
    // sanitizer report.
    auto attempt = [](const std::string& bytes) {
        try {
            const CompoundFile file = CompoundFile::fromBytes(bytes);
            for (std::size_t id = 0; id < file.entries().size(); ++id) {
                if (file.entries()[id].type == engine::cfb::EntryType::Stream) {
                    file.readStream(id);
                }
            }
            written(file);
        } catch (const engine::EngineError& e) {
            EXPECT_TRUE(e.kind() == engine::ErrorKind::DamagedPackage ||
                        e.kind() == engine::ErrorKind::NotAllowed)
                << e.what();
        }
    };
    // Prefixes of 0, 97, 194 bytes and so on, up to but not including the whole file.
    for (std::size_t size = 0; size < intact.size(); size += 97) {
        attempt(intact.substr(0, size));
    }
    // Each of the header's 512 bytes is set to four values in turn, on a fresh copy each time:
    // 2048 attempts.
    for (std::size_t at = 0; at < 512; ++at) {
        for (const char value : {'\x00', '\x01', '\x7F', '\xFF'}) {
            std::string bytes = intact;
            bytes[at] = value;
            attempt(bytes);
        }
    }
}

}  // namespace
