// SPDX-License-Identifier: Apache-2.0
// tessaline-cli's reduction with the real engine: --trim-only writes what the
// plain save always wrote, and when the disk fails after the last byte every
// such failure is a failed workbook, never a saving.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cli/ReduceWorkbook.h"
#include "cli/Report.h"
#include "engine/Engine.h"
#include "tests/support/FaultySave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "trim/OpenWorkbook.h"
#include "trim/TrimWorksheets.h"

namespace tess::cli {
namespace {

TEST(CliSave, TrimOnlyWritesWhatThePlainSaveWrites) {
    engine::registerAsExcelApplication();
    test::TempDir dir;
    for (const QString name :
         {"calamine-issue_553.xlsx", "sheetjs-merge_cells.xlsb", "poi-14460.xls"}) {
        SCOPED_TRACE(name.toStdString());
        const QString input = QStringLiteral(TESS_SOURCE_DIR "/tests/data/") + name;
        const QString output = dir.file("trim-only-" + name), plain = dir.file("plain-" + name);
        ASSERT_TRUE(
            reduceWorkbook({input, output, {}, automation::Recompression::None, 2}).reduced);
        auto app = OpenWorkbook(input.toStdString());
        auto book = lastWorkbook(*app);
        TrimProgress quiet;
        TrimWorksheets(*book, quiet);
        book->saveAs(plain.toStdString());
        app->quit();
        EXPECT_EQ(test::readFile(output.toStdString()), test::readFile(plain.toStdString()));
    }
}

// Recompressing, the engine keeps the package in the temporary folder until
// the output is written: a failed save leaves nothing there either.
TEST(CliSave, AFailureAfterTheLastByteFailsTheWorkbook) {
    engine::registerAsExcelApplication();
    test::TempDir dir;
    const QString input = dir.file("a.xlsx");
    ASSERT_TRUE(QFile::copy(TESS_SOURCE_DIR "/tests/data/calamine-issue_553.xlsx", input));
    const QString output = dir.mkdir("out") + "/a-reduced.xlsx";
    const QString temporary = dir.mkdir("tmp");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    using automation::Recompression;
    for (const auto recompression :
         {Recompression::None, Recompression::Standard, Recompression::Best}) {
        for (const auto step : {checkedsave::Step::Write, checkedsave::Step::Flush,
                                checkedsave::Step::Rename, checkedsave::Step::SyncFolder}) {
            SCOPED_TRACE(testing::Message()
                         << "step " << static_cast<int>(step) << ", recompression "
                         << static_cast<int>(recompression));
            Outcome outcome;
            {
                const auto fault = step == checkedsave::Step::Write
                                       ? test::FaultySave::writesFailAfter(2000).install()
                                       : test::FaultySave::stepFails(step).install();
                outcome = reduceWorkbook({input, output, {}, recompression, 2});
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
            EXPECT_TRUE(
                QDir(temporary, "tessaline-package-*", QDir::NoSort, QDir::Files | QDir::Hidden)
                    .entryList()
                    .isEmpty());
        }
    }
    if (oldTemporary.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTemporary);
    }
}

}  // namespace
}  // namespace tess::cli
