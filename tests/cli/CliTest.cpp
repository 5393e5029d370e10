// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "cli/BatchRunner.h"
#include "cli/CliOptions.h"
#include "cli/KeptSheets.h"
#include "cli/Report.h"
#include "cli/WorkbookPlan.h"
#include "engine/Document.h"
#include "tests/support/FakeExcel.h"
#include "tests/support/TempDir.h"
#include "trim/KeptSheets.h"
#include "trim/OpenWorkbook.h"
#include "trim/TrimWorksheets.h"

namespace tess::cli {
namespace {

// gtest streams failure messages as std::string, so each QString shown in a message goes through
// this.
std::string str(const QString& s) {
    return s.toStdString();
}

TEST(CliOptions, ParsesTheDocumentedFormsAndRefusesTheRest) {
    const auto o = parseOptions({"-o", "/out", "-j", "3", "--json", "-q", "a.xlsx", "--", "-b"}, 8);
    EXPECT_EQ(o.outputFolder, "/out");
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.json && o.quiet);
    EXPECT_EQ(o.paths, (QStringList{"a.xlsx", "-b"}));
    EXPECT_EQ(parseOptions({"x"}, 8).jobs, 8);
    // The glued form "-j2" parses the same as "-j 2".
    EXPECT_EQ(parseOptions({"-j2", "x"}, 8).jobs, 2);
    // Each list here must throw UsageError: no paths at all, zero jobs, a job count that is not a
    // number, -o with no value, an empty -o folder, and an unknown option. The joined list is
    // streamed so a failure names the case.
    for (const QStringList& bad :
         {QStringList{}, QStringList{"-j", "0", "x"}, QStringList{"-j", "two", "x"},
          QStringList{"-o"}, QStringList{"-o", "", "x"}, QStringList{"--fast", "x"}}) {
        EXPECT_THROW(parseOptions(bad, 1), UsageError) << str(bad.join(' '));
    }
}

TEST(CliOptions, RecompressesByDefaultAndTakesOneOfBestOrTrimOnly) {
    using automation::Recompression;
    // With no option the default is Standard. --best and --recompress both give Best, alone or
    // together. --trim-only gives None, and repeating it is allowed.
    EXPECT_EQ(parseOptions({"x"}, 1).recompression, Recompression::Standard);
    EXPECT_EQ(parseOptions({"--best", "x"}, 1).recompression, Recompression::Best);
    EXPECT_EQ(parseOptions({"--recompress", "x"}, 1).recompression, Recompression::Best);
    EXPECT_EQ(parseOptions({"--best", "--recompress", "x"}, 1).recompression, Recompression::Best);
    EXPECT_EQ(parseOptions({"--trim-only", "x"}, 1).recompression, Recompression::None);
    EXPECT_EQ(parseOptions({"--trim-only", "--trim-only", "x"}, 1).recompression,
              Recompression::None);
    // Mixing --trim-only with either form of --best must throw, and the message names both options
    // in the order given: both[0] fills %1 and both[1] fills %2.
    for (const QStringList& both : {QStringList{"--best", "--trim-only", "x"},
                                    QStringList{"--trim-only", "--recompress", "x"}}) {
        try {
            parseOptions(both, 1);
            // Reached only if parseOptions returned instead of throwing.
            ADD_FAILURE() << str(both.join(' '));
        } catch (const UsageError& e) {
            EXPECT_EQ(e.message, QStringLiteral("%1 and %2 contradict each other: give one of them")
                                     .arg(both[0], both[1]));
        }
    }
}

TEST(WorkbookPlan, CollectsWorkbooksBelowFoldersLeavingOutLockFiles) {
    test::TempDir dir;
    const QString a = dir.write("in/a.xlsx");
    const QString b = dir.write("in/sub/b.XLS");
    const QString hidden = dir.write("in/sub/.c.xlsm");
    dir.write("in/~$a.xlsx");
    dir.write("in/notes.txt");
    // Hidden folders (a trash can, a version store) are not entered, as when
    // a folder is added in the window.
    dir.write("in/.Trash/old.xlsx");
    const QString loose = dir.write("loose.bin");
    QStringList problems, skipped;
    // The extension test ignores case (b.XLS). Hidden files are taken (.c.xlsm), while the lock
    // file "~$a.xlsx", notes.txt and the hidden folder are dropped without a note in problems or
    // skipped. A file named directly (loose.bin) is taken whatever its extension. The expected
    // order puts in/sub/.c.xlsm before in/sub/b.XLS, because '.' sorts before 'b'.
    EXPECT_EQ(collectWorkbooks({dir.file("in"), loose}, problems, skipped),
              (QStringList{a, hidden, b, loose}));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_TRUE(skipped.isEmpty());
}

TEST(WorkbookPlan, RefusesOutputsThatCollideOrReplaceAnInput) {
    test::TempDir dir;
    const QString a1 = dir.write("x/a.xlsx");
    const QString a2 = dir.write("y/a.xlsx");
    const QString ar = dir.write("x/a-reduced.xlsx");
    // With no output folder, each output goes beside its input with "-reduced" before the
    // extension. a1 and a2 sit in different folders, so they do not collide.
    const auto beside = planOutputs({a1, a2}, {});
    EXPECT_EQ(beside[0].output, dir.file("x/a-reduced.xlsx"));
    EXPECT_TRUE(beside[0].error.isEmpty());
    EXPECT_TRUE(beside[1].error.isEmpty());

    // With one shared folder, both inputs map to out/a-reduced.xlsx. The first keeps the name and
    // the second carries the error.
    const auto together = planOutputs({a1, a2}, dir.file("out"));
    EXPECT_TRUE(together[0].error.isEmpty());
    EXPECT_TRUE(together[1].error.contains("already writes it")) << str(together[1].error);

    // a1's output, x/a-reduced.xlsx, is the path of the input ar, so a1 is refused rather than
    // overwriting an input.
    const auto ontoInput = planOutputs({a1, ar}, {});
    EXPECT_TRUE(ontoInput[0].error.contains("one of the inputs")) << str(ontoInput[0].error);
}

TEST(WorkbookPlan, LeavesOutEarlierOutputsAndLinksOutOfTheTreeSayingSo) {
    test::TempDir dir;
    const QString a = dir.write("in/a.xlsx");
    dir.write("in/a-reduced.xlsx");                       // the first run's output
    const QString lone = dir.write("in/b-reduced.xlsx");  // no b.xlsx: a workbook of its own
    dir.write("elsewhere/c.xlsx");
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("in/linked")));
    QStringList problems, skipped;
    // a-reduced.xlsx is dropped as an earlier output because a.xlsx sits beside it. b-reduced.xlsx
    // has no b.xlsx, so it is kept as a workbook. The link to "elsewhere" is not followed, so
    // c.xlsx never appears. Exactly two entries land in skipped.
    EXPECT_EQ(collectWorkbooks({dir.file("in")}, problems, skipped), (QStringList{a, lone}));
    ASSERT_EQ(skipped.size(), 2) << str(skipped.join('\n'));
    EXPECT_TRUE(skipped.join('\n').contains(dir.file("in/a-reduced.xlsx")));
    EXPECT_TRUE(skipped.join('\n').contains("linked"));
    // Its output replaces the earlier one: no longer an input, so allowed.
    EXPECT_TRUE(planOutputs({a, lone}, {})[0].error.isEmpty());
}

TEST(WorkbookPlan, NeverWritesBesideADevice) {
    const auto plan = planOutputs({"/dev/stdin", "/proc/self/fd/0"}, {});
    EXPECT_TRUE(plan[0].error.contains("-o")) << str(plan[0].error);
    EXPECT_FALSE(plan[1].error.isEmpty());
    EXPECT_TRUE(planOutputs({"/dev/stdin"}, "/tmp")[0].error.isEmpty());
}

TEST(Report, ShowsNamesFromFilesEscapedAndShortened) {
    // The fields are input, output, bytesBefore 10, bytesAfter 0, reduced false, then an error
    // made of a 100000-character run wrapped in control characters.
    Outcome hostile{QStringLiteral("/in/\x1b[2Jevil\u202Excod.xlsx"),
                    {},
                    10,
                    0,
                    false,
                    QStringLiteral("Cannot open /in/x.xlsx: bad element <") + QString(100000, 'n') +
                        QStringLiteral("\x1b]0;title\x07>"),
                    {}};
    const QString errors = errorLines({hostile});
    const QString table = tableText({hostile});
    for (const QString& text : {errors, table}) {
        EXPECT_FALSE(text.contains(QChar(0x1b))) << str(text.left(200));
        EXPECT_FALSE(text.contains(QChar(0x202E)));
        EXPECT_FALSE(text.contains(QChar(0x07)));
    }
    EXPECT_TRUE(table.contains("\\x1B[2Jevil\\u202Excod.xlsx")) << str(table);
    EXPECT_LT(errors.size(), 1200);
    EXPECT_TRUE(errors.startsWith("tessaline-cli: Cannot open /in/x.xlsx: bad element <nnn"));
    EXPECT_TRUE(errors.trimmed().endsWith("\\x1B]0;title\\x07>")) << str(errors.right(40));
}

TEST(Report, PrintsATableWithTotalsAndOneJsonObjectPerWorkbook) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<Outcome> outcomes(2);
    outcomes[0].input = "/w/a.xlsx";
    outcomes[0].output = "/w/a-reduced.xlsx";
    outcomes[0].bytesBefore = 4096;
    outcomes[0].bytesAfter = 1024;
    outcomes[0].reduced = true;
    outcomes[1].input = "/w/bad.xlsx";
    outcomes[1].output = "/w/bad-reduced.xlsx";
    outcomes[1].bytesBefore = 10;
    outcomes[1].error = "Cannot open /w/bad.xlsx";
    outcomes[1].kind = "damaged_part";
    outcomes[1].part = "xl/worksheets/sheet1.xml";
    outcomes[1].offset = 120;
    const QString table = tableText(outcomes);
    // 4096 bytes before and 1024 after: (4096 − 1024) / 4096 = 75.0%, shown as 4 KB and 1 KB. The
    // total counts only the reduced workbook as reduced ("1 of 2").
    EXPECT_TRUE(table.contains(QRegularExpression("/w/a.xlsx +4 KB +1 KB +75.0%\n"))) << str(table);
    EXPECT_TRUE(table.contains(QRegularExpression("Total \\(1 of 2 reduced\\) +4 KB +1 KB +75.0%")))
        << str(table);
    // A failed row shows its size before followed by "failed", with no after-size or percent.
    EXPECT_TRUE(table.contains(QRegularExpression("/w/bad.xlsx +10 Bytes +failed\n")))
        << str(table);
    // Only failed outcomes produce error lines, each prefixed with the program name and ending in
    // a newline.
    EXPECT_EQ(errorLines(outcomes), "tessaline-cli: Cannot open /w/bad.xlsx\n");

    // One JSON object per outcome, in input order. The failed one carries kind, part and offset.
    // The reduced one has a null error and no "kind" key at all.
    const QStringList lines = jsonLines(outcomes).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject failed = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(failed["status"].toString(), "failed");
    EXPECT_EQ(failed["error"].toString(), "Cannot open /w/bad.xlsx");
    EXPECT_EQ(failed["bytes_before"].toInteger(), 10);
    EXPECT_EQ(failed["kind"].toString(), "damaged_part");
    EXPECT_EQ(failed["part"].toString(), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(failed["offset"].toInteger(), 120);
    const QJsonObject reduced = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_TRUE(reduced["error"].isNull());
    EXPECT_FALSE(reduced.contains("kind"));
    QLocale::setDefault(QLocale::system());
}

TEST(Report, NamesTheSheetsLeftAsTheyWereAndCountsThem) {
    // The fields are input, output, bytesBefore, bytesAfter, reduced, error, then one more left
    // empty. keptSheets is filled separately.
    Outcome kept{"/w/a.xlsx", "/w/a-reduced.xlsx", 4096, 4000, true, {}, {}};
    kept.keptSheets = {
        {"Data\x1b", "protected", "the worksheet is protected against deleting rows"},
        {"Sales", "table", "it is a column of table \"T1\""}};
    const Outcome plain{"/w/b.xlsx", "/w/b-reduced.xlsx", 4096, 1024, true, {}, {}};
    const QString table = tableText({kept, plain});
    EXPECT_TRUE(table.contains(QRegularExpression(
        "/w/a.xlsx .*\n  Sheet \"Data\\\\x1B\" was left as it was: the worksheet is protected "
        "against deleting rows\n  Sheet \"Sales\" was left as it was: it is a column of table "
        "\"T1\"\n/w/b.xlsx ")))
        << str(table);
    EXPECT_TRUE(table.contains("Total (2 of 2 reduced, 2 sheets left as they were)")) << str(table);
    // The count of kept sheets joins the total only when it is not zero.
    EXPECT_TRUE(tableText({plain}).contains("Total (1 of 1 reduced) "));

    const QStringList lines = jsonLines({kept, plain}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QJsonArray sheets =
        QJsonDocument::fromJson(lines[0].toUtf8()).object()["sheets_kept"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), "Data\x1b");
    EXPECT_EQ(sheets[0].toObject()["cause"].toString(), "protected");
    EXPECT_EQ(sheets[1].toObject()["cause"].toString(), "table");
    // A workbook with no kept sheets still gets an empty sheets_kept array, not a missing key.
    EXPECT_TRUE(
        QJsonDocument::fromJson(lines[1].toUtf8()).object()["sheets_kept"].toArray().isEmpty());
}

// The window's road records refusals through the trim's recorder.
TEST(KeptSheets, OneEntryPerSheetWithEachReasonOnce) {
    test::FakeExcel excel;
    test::FakeSheet open, locked;
    open.fill(1, 1, 1, 1);
    open.format(1, 1, 5, 5);
    // Locked starts as a copy of open, so the two sheets differ only in name and the protected
    // flag.
    locked = open;
    locked.name = "Locked";
    locked.protectedSheet = true;
    excel.books["/book.xlsx"].sheets = {std::make_shared<test::FakeSheet>(open),
                                        std::make_shared<test::FakeSheet>(locked)};
    auto app = OpenWorkbook("/book.xlsx");
    KeptSheetsRecorder recorder;
    TrimWorksheets(*lastWorkbook(*app), recorder);
    const auto& sheets = recorder.sheets();
    // Only the protected sheet is recorded; the open sheet trims without refusal.
    ASSERT_EQ(sheets.size(), 1u);  // 8 refusals on one sheet, one reason
    EXPECT_EQ(sheets[0].name, "Locked");
    EXPECT_EQ(sheets[0].cause, automation::DeletionRefused::Cause::Protected);
    EXPECT_EQ(sheets[0].reason, "The cell or chart is protected");
    app->quit();
}

// The command line's words for the engine's trim report: only the sheets
// left as they were, in order, with their cause.
TEST(KeptSheets, TheCommandLineNamesTheSheetsTheEngineLeft) {
    engine::TrimReport trim;
    // reportedSheets returns only the entries whose fourth field is true, in order, and turns
    // RefusalCause into the lowercase words "protected" and "table". "Tables" is kept despite its
    // nonzero count because its flag is set. Its reason "a; b" passes through unchanged.
    trim.sheets = {{"Open", 10, 2, false, {}, {}},
                   {"Locked", 0, 0, true, engine::RefusalCause::Protected, "locked"},
                   {"Tables", 3, 0, true, engine::RefusalCause::Table, "a; b"}};
    const auto sheets = reportedSheets(trim);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "Locked");
    EXPECT_EQ(sheets[0].cause, "protected");
    EXPECT_EQ(sheets[1].cause, "table");
    EXPECT_EQ(sheets[1].reason, "a; b");
}

TEST(BatchRunner, ReducesOnSeveralThreadsAndKeepsInputOrder) {
    test::TempDir dir;
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    const QString temporary = dir.mkdir("tmp");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    QFile source(TESS_SOURCE_DIR "/tests/data/calamine-issue_553.xlsx");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray workbook = source.readAll();
    QStringList inputs;
    // arg(i, 2, 10, '0') pads the names to w00 … w11. Input w07 holds the bytes "raw" instead of a
    // workbook.
    for (int i = 0; i < 12; ++i) {
        // w07 will not open
        inputs << dir.write(QString("in/w%1.xlsx").arg(i, 2, 10, QChar('0')),
                            i == 7 ? QByteArray("raw") : workbook);
    }
    std::atomic<bool> cancel{false};
    // Holds the done count from the last progress callback, which must reach all 12.
    std::size_t lastDone = 0;
    auto plan = planOutputs(inputs, dir.mkdir("out"));
    for (PlannedWorkbook& planned : plan) {
        planned.settings.recompression = automation::Recompression::Standard;
    }
    const auto outcomes =
        runBatch(plan, 3, cancel, [&](std::size_t done, std::size_t) { lastDone = done; });
    if (oldTemporary.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTemporary);
    }

    ASSERT_EQ(outcomes.size(), 12u);
    EXPECT_EQ(lastDone, 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(outcomes[i].input, inputs[i]);
        EXPECT_EQ(outcomes[i].reduced, i != 7);
    }
    EXPECT_EQ(outcomes[7].kind, "not_a_workbook");
    EXPECT_EQ(outcomes[3].output, dir.file("out/w03-reduced.xlsx"));
    EXPECT_LT(outcomes[3].bytesAfter, workbook.size());
    EXPECT_EQ(QFile(outcomes[3].output).size(), outcomes[3].bytesAfter);
    QFile input(inputs[7]);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    EXPECT_EQ(input.readAll(), "raw");
    // Saved straight to the outputs: no package left in the temporary
    // folder, nothing beside the outputs.
    EXPECT_TRUE(QDir(temporary, "tessaline-package-*", QDir::NoSort, QDir::Files | QDir::Hidden)
                    .entryList()
                    .isEmpty());
    // Eleven files: one per reduced workbook and none for w07.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files).size(), 11);
}

}  // namespace
}  // namespace tess::cli
