// SPDX-License-Identifier: Apache-2.0
// tessaline-cli's reduction with the real engine: --trim-only writes what the
// plain save always wrote, and when the disk fails after the last byte every
// such failure is a failed workbook, never a saving.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "cli/ReduceWorkbook.h"
#include "cli/Report.h"
#include "engine/Engine.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/FaultySave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "trim/OpenWorkbook.h"
#include "trim/TrimWorksheets.h"

namespace tess::cli {
namespace {

TEST(CliSave, TrimOnlyWritesWhatThePlainSaveWrites) {
    // The engine is registered before any OpenWorkbook call below.
    engine::registerAsExcelApplication();
    test::TempDir dir;
    // The inputs are one workbook of each format the program reduces: xlsx, xlsb and xls.
    for (const QString name :
         {"calamine-issue_553.xlsx", "sheetjs-merge_cells.xlsb", "poi-14460.xls"}) {
        SCOPED_TRACE(name.toStdString());
        const QString input = QStringLiteral(TESS_SOURCE_DIR "/tests/data/") + name;
        const QString output = dir.file("trim-only-" + name), plain = dir.file("plain-" + name);
        // Recompression::None is what --trim-only selects.
        ASSERT_TRUE(
            reduceWorkbook({input, output, {}, automation::Recompression::None, 2}).reduced);
        // The same trim done by hand through the automation objects: open the file, trim the last
        // workbook, save with default arguments, quit.
        auto app = OpenWorkbook(input.toStdString());
        auto book = lastWorkbook(*app);
        TrimProgress quiet;
        TrimWorksheets(*book, quiet);
        book->saveAs(plain.toStdString());
        app->quit();
        // The two outputs must match byte for byte, not just in content.
        EXPECT_EQ(test::readFile(output.toStdString()), test::readFile(plain.toStdString()));
    }
}

// The window drives the engine's automation objects step by step, the
// command line takes the engine's document road: for the default options
// both write the same bytes, over the bundled workbooks and the shared
// corpus (when it is there).
TEST(CliSave, TheWindowsRoadAndTheCommandLinesRoadWriteTheSameBytes) {
    engine::registerAsExcelApplication();
    test::TempDir dir;
    std::vector<std::string> inputs;
    // Every file under tests/data counts as an input except .tsv files, and the corpus manifest
    // adds more when present.
    for (const auto& entry : std::filesystem::directory_iterator(TESS_SOURCE_DIR "/tests/data")) {
        if (entry.is_regular_file() && entry.path().extension() != ".tsv") {
            inputs.push_back(entry.path().string());
        }
    }
    for (const auto& file : test::corpusManifest()) {
        inputs.push_back(file.path());
    }
    // Sorting gives a fixed order, so a failure's trace names the same input on every run.
    std::sort(inputs.begin(), inputs.end());
    int compared = 0;
    for (const std::string& path : inputs) {
        SCOPED_TRACE(path);
        const QString input = QString::fromStdString(path);
        const QString extension = "." + QFileInfo(input).suffix();
        const QString cli = dir.file("cli" + extension), window = dir.file("window" + extension);
        // Both roads use Recompression::Standard, which is the command line's default.
        const Outcome outcome =
            reduceWorkbook({input, cli, {}, automation::Recompression::Standard, 2});
        bool windowSaved = false;
        try {
            auto app = OpenWorkbook(path);
            auto book = lastWorkbook(*app);
            TrimProgress quiet;
            TrimWorksheets(*book, quiet);
            book->saveAs(automation::SaveArgs{window.toStdString(),
                                              automation::Recompression::Standard, 2, nullptr});
            app->quit();
            windowSaved = true;
        } catch (const automation::Error&) {
        }
        // Both roads must agree on which inputs fail, not only on the bytes of the ones that
        // succeed.
        EXPECT_EQ(outcome.reduced, windowSaved) << outcome.error.toStdString();
        if (outcome.reduced && windowSaved) {
            EXPECT_EQ(test::readFile(cli.toStdString()), test::readFile(window.toStdString()));
            ++compared;
        }
        // Both outputs are removed so the next input with the same extension starts from nothing.
        QFile::remove(cli);
        QFile::remove(window);
    }
    // At least 25 compared pairs keep the test from passing because nearly every input failed on
    // both roads.
    EXPECT_GE(compared, 25);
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
    // TMPDIR points at a private folder, so packages left by recompression can be seen there. The
    // old value, or its absence, is restored at the end.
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
                // A write fault lets 2000 bytes through before failing, and any other step fails
                // outright. The installed fault object lives only inside these braces.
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
            // The table for a failed outcome says failed and shows no percentage of saving.
            const QString table = tableText({outcome});
            EXPECT_TRUE(table.contains("failed")) << table.toStdString();
            EXPECT_FALSE(table.contains("%")) << table.toStdString();
            // With the output removed first, the emptiness check below catches any other file left
            // in out.
            QFile::remove(output);
            EXPECT_TRUE(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
            // No tessaline-package-* file may remain in the temporary folder after a failure.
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
