// SPDX-License-Identifier: Apache-2.0
// tessaline-cli's reduction with the real engine when the disk fails after
// the last byte: every such failure is a failed workbook, never a saving.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cli/ReduceWorkbook.h"
#include "cli/Report.h"
#include "engine/Engine.h"
#include "tests/support/FaultySave.h"
#include "tests/support/TempDir.h"

namespace tess::cli {
namespace {

TEST(CliSave, AFailureAfterTheLastByteFailsTheWorkbook) {
    engine::registerAsExcelApplication();
    test::TempDir dir;
    const QString input = dir.file("a.xlsx");
    ASSERT_TRUE(QFile::copy(TESS_SOURCE_DIR "/tests/data/calamine-issue_553.xlsx", input));
    const QString output = dir.mkdir("out") + "/a-reduced.xlsx";
    for (const bool recompress : {false, true}) {
        for (const auto step :
             {checkedsave::Step::Flush, checkedsave::Step::Rename, checkedsave::Step::SyncFolder}) {
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step)
                                            << (recompress ? ", recompressing" : ""));
            Outcome outcome;
            {
                const auto fault = test::FaultySave::stepFails(step).install();
                outcome = reduceWorkbook({input, output, {}, recompress, 1});
            }
            EXPECT_FALSE(outcome.reduced);
            EXPECT_EQ(outcome.kind, "write_failed");
            EXPECT_TRUE(outcome.error.startsWith(
                QStringLiteral("Cannot save the reduced copy of %1 as %2: ").arg(input, output)))
                << outcome.error.toStdString();
            const QString table = tableText({outcome});
            EXPECT_TRUE(table.contains("failed")) << table.toStdString();
            EXPECT_FALSE(table.contains("%")) << table.toStdString();
            QFile::remove(output);
            EXPECT_TRUE(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

}  // namespace
}  // namespace tess::cli
