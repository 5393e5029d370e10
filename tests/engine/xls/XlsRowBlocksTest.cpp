// SPDX-License-Identifier: Apache-2.0
// A sheet's INDEX lists one DBCELL per block of rows; saved, the rows are
// grouped again as the application groups them, so both records always fit,
// and a sheet whose blocks cannot be indexed is refused with nothing saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/EngineError.h"
#include "fuzz/XlsStreamTrim.h"
#include "tests/engine/xls/XlsTestSupport.h"
#include "tests/support/BiffBuilder.h"
#include "tests/support/CompoundFileBuilder.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

std::string inFile(const tess::test::TempDir& dir, const std::string& name,
                   const std::string& stream) {
    const std::vector<DirectoryEntry> entries{
        {u"Root Entry", 5, kNoEntry, kNoEntry, 1, {}},
        {u"Workbook", 2, kNoEntry, kNoEntry, kNoEntry, stream},
    };
    const std::string path = dir.file(QString::fromStdString(name)).toStdString();
    tess::test::writeFile(path, compoundFile(entries, 3));
    return path;
}

std::string script() {
    return "/usr/bin/python3 '" + sourceFile("tests/engine/xls/make_row_blocks.py") + "'";
}

}  // namespace

// 16,400 one-row blocks once gave an INDEX of 65,616 bytes behind a length
// of 80: readers lost the sheet.
TEST(XlsRowBlocks, OneBlockPerRowIsRegroupedIntoBlocksThatFit) {
    tess::test::TempDir dir;
    const std::string stream = dir.file("blocks.bin").toStdString();
    shell(script() + " write 16400 '" + stream + "'");
    const std::string input = inFile(dir, "blocks.xls", tess::test::readFile(stream));
    const std::string output = trimAndSave(dir, input, "blocks-reduced.xls");
    EXPECT_EQ(shell(script() + " check '" + output + "' 2>&1"), "OK\n");
    EXPECT_EQ(compareWithInput(input, output), "OK\n");
    if (std::filesystem::exists("/usr/bin/ssconvert")) {
        const auto csv = [&](const std::string& path, const std::string& name) {
            const std::string out = dir.file(QString::fromStdString(name)).toStdString();
            shell("/usr/bin/ssconvert '" + path + "' '" + out + "' 2>/dev/null");
            return tess::test::readFile(out);
        };
        const std::string before = csv(input, "before.csv");
        const std::string after = csv(output, "after.csv");
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.substr(0, after.find("16399")), before.substr(0, before.find("16399")));
        EXPECT_NE(after.find("16399"), std::string::npos);
    }
}

// Rows stored out of order form a block at every turn; past what an INDEX
// record can list, the save is refused and leaves nothing behind.
TEST(XlsRowBlocks, BlocksAnIndexCannotListAreRefusedWithNothingSaved) {
    std::string body = record(0x020B, u32(0) + u32(0) + u32(0) + u32(0));
    for (std::uint16_t i = 0; i < 2100; ++i) {
        const auto row = static_cast<std::uint16_t>(i % 2 == 0 ? i / 2 : 40000 + i / 2);
        body += rowRecord(row) + number(row, 0);
    }
    body += blank(60000, 3, 20);
    const std::string stream = workbookStream({{"S", body}});
    try {
        xlsfuzz::trimStream(stream);
        ADD_FAILURE() << "saved";
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.kind(), engine::ErrorKind::LimitExceeded);
    }

    tess::test::TempDir dir;
    const std::string input = inFile(dir, "unordered.xls", stream);
    EXPECT_THROW(trimAndSave(dir, input, "unordered-reduced.xls"), automation::Error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);
}
