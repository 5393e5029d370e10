// SPDX-License-Identifier: Apache-2.0
// A save that fails part-way (a full disk, a lost connection) is reported as
// a failure naming the target, leaves no temporary file behind and puts
// nothing under the final name; a file already there stays as it was. Every
// format writes through the same seam, so each is cut at several points.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/OpenDocument.h"
#include "engine/WorkbookFile.h"
#include "engine/core/EngineError.h"
#include "tests/support/DataFile.h"
#include "tests/support/FaultySave.h"
#include "tests/support/Listing.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

namespace fs = std::filesystem;
using tess::test::FaultySave;
using tess::test::listing;

class FailedSave : public testing::TestWithParam<std::string> {
  protected:
    // The input, in a folder of its own.
    std::string input() {
        if (GetParam() != "xlsx") {
            const std::string name =
                GetParam() == "xls" ? "poi-SimpleMacro.xls" : "sheetjs-merge_cells.xlsb";
            return copyDataFile(name, dir.file(QString::fromStdString("in/" + name)).toStdString());
        }
        const std::string path = dir.file("in/book.xlsx").toStdString();
        fs::create_directories(fs::path(path).parent_path());
        writeWorkbook(path, {{"Data", sheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                               "</row><row r=\"9\" s=\"1\" customFormat=\"1\"/>"
                                               "</sheetData>")}});
        return path;
    }

    tess::test::TempDir dir;
};

TEST_P(FailedSave, IsReportedAndLeavesNothingBehind) {
    const engine::WorkbookFile book(input(), &engine::openDocument);
    const fs::path out = dir.mkdir("out").toStdString();
    const std::string target = (out / ("reduced." + GetParam())).string();

    // How many bytes a whole save writes.
    std::uint64_t total = 0;
    {
        const auto counting = FaultySave::writesFailAfter(FaultySave::kNever);
        const auto installed = counting.install();
        book.saveAs(target);
        total = counting.offered();
    }
    ASSERT_GT(total, 0u);
    const std::string saved = readFile(target);
    fs::remove(target);

    for (const std::uint64_t limit :
         {std::uint64_t{0}, std::uint64_t{1}, total / 3, total / 2, total - 1}) {
        SCOPED_TRACE("failing after " + std::to_string(limit) + " of " + std::to_string(total));
        for (const bool replacing : {false, true}) {
            if (replacing) {
                writeFile(target, "an earlier file");
            }
            try {
                const auto fault = FaultySave::writesFailAfter(limit).install();
                book.saveAs(target);
                ADD_FAILURE() << "the save succeeded";
            } catch (const automation::Error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Cannot save " + target + ": No space left on device");
            }
            if (replacing) {
                EXPECT_EQ(listing(out), std::vector<std::string>{"reduced." + GetParam()});
                EXPECT_EQ(readFile(target), "an earlier file");
                fs::remove(target);
            } else {
                EXPECT_EQ(listing(out), std::vector<std::string>{});
            }
        }
    }
    // The workbook can still be saved whole afterwards, to the same bytes.
    book.saveAs(target);
    EXPECT_EQ(readFile(target), saved);
}

// After the last byte the save can still fail: the flush, the close, the
// rename into place, the folder's flush. Each is a failed save with the
// kind of a failed write, never a save that seems to have worked.
TEST_P(FailedSave, AFailureAfterTheLastByteIsReported) {
    const engine::WorkbookFile book(input(), &engine::openDocument);
    const fs::path out = dir.mkdir("out").toStdString();
    const std::string target = (out / ("reduced." + GetParam())).string();
    for (const auto step : {checkedsave::Step::Flush, checkedsave::Step::Close,
                            checkedsave::Step::Rename, checkedsave::Step::SyncFolder}) {
        SCOPED_TRACE(static_cast<int>(step));
        writeFile(target, "an earlier file");
        try {
            const auto fault = FaultySave::stepFails(step).install();
            book.saveAs(target);
            ADD_FAILURE() << "the save succeeded";
        } catch (const automation::Error& e) {
            EXPECT_EQ(e.kind(), automation::ErrorKind::WriteFailed);
            EXPECT_EQ(e.action(), automation::Action::Saving);
            EXPECT_EQ(e.file(), target);
            EXPECT_TRUE(std::string(e.what()).starts_with("Cannot save " + target + ": "));
        }
        EXPECT_EQ(listing(out), std::vector<std::string>{"reduced." + GetParam()});
        // Only the folder's flush comes after the output is in place.
        EXPECT_EQ(readFile(target) == "an earlier file", step != checkedsave::Step::SyncFolder);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedSave, testing::Values("xlsx", "xls", "xlsb"));

}  // namespace
