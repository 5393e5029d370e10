// SPDX-License-Identifier: Apache-2.0
// tessaline-cli --deep as users run it: the output against the plain trim's
// through openpyxl (alone and with --recompress), binary workbooks against
// theirs through LibreOffice, legacy workbooks saved as trimmed, and what
// --explain reports for each.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace {

// Starts the built program with the given arguments and waits up to two minutes for it. When out
// is given, it also receives standard output decoded as UTF-8. Standard error is never read, and
// the result is the exit code alone.
int runCli(const QStringList& args, QString* out = nullptr) {
    QProcess cli;
    cli.start(QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli"), args);
    cli.waitForFinished(120000);
    if (out) {
        *out = QString::fromUtf8(cli.readAllStandardOutput());
    }
    return cli.exitCode();
}

// Turns a QString path into the form tess::test::quoted gives, for splicing into the shell command
// strings below.
std::string quoted(const QString& path) {
    return tess::test::quoted(path.toStdString());
}

TEST(CliDeep, KeepsWhatOpenpyxlSeesAloneAndWithRecompressionAndExplainsIt) {
    tess::test::TempDir dir;
    const QString input = dir.file("many.xlsx");
    // The script is given the target path and the count 2000. The explain report further down
    // expects exactly 2000 cell formats, so the two numbers must change together.
    tess::test::runCommand("/usr/bin/python3 '" TESS_SOURCE_DIR "/scripts/make-many-formats.py' " +
                           quoted(input) + " 2000");
    // Three runs from the same input write into three separate folders, so their outputs share the
    // name many-reduced.xlsx without colliding.
    ASSERT_EQ(runCli({"-q", "-o", dir.file("plain"), input}), 0);
    ASSERT_EQ(runCli({"-q", "--deep", "-o", dir.file("deep"), input}), 0);
    ASSERT_EQ(runCli({"-q", "--deep", "--recompress", "-o", dir.file("both"), input}), 0);
    const QString plain = dir.file("plain/many-reduced.xlsx");
    // Both the deep and the deep-plus-recompress outputs are compared with the plain trim, not
    // with the input, so the check isolates what --deep adds.
    for (const QString& folder : {QStringLiteral("deep"), QStringLiteral("both")}) {
        const QString output = dir.file(folder + "/many-reduced.xlsx");
        EXPECT_EQ(tess::test::runCommand("/usr/bin/python3 '" TESS_SOURCE_DIR
                                         "/tests/engine/ooxml/compare_deep.py' " +
                                         quoted(plain) + " " + quoted(output) + " 2>&1")
                      .output,
                  "OK\n")
            << folder.toStdString();
        // The deep output must be under a quarter of the plain trim. For example, a 400000-byte
        // plain trim allows at most 99999 bytes.
        EXPECT_LT(QFile(output).size() * 4, QFile(plain).size());
    }

    QString json;
    // With --explain no workbook is written, and the JSON report's "deep" object carries the
    // counts checked below.
    ASSERT_EQ(runCli({"--explain", "--json", input}, &json), 0);
    const QJsonObject deep = QJsonDocument::fromJson(json.toUtf8()).object()["deep"].toObject();
    EXPECT_EQ(deep["cell_formats"].toInt(), 2000);
    // 1991 unused of 2000 means exactly 9 cell formats are in use in the generated workbook.
    EXPECT_EQ(deep["unused_cell_formats"].toInt(), 1991);
    EXPECT_EQ(deep["duplicate_strings"].toInt(), 149);
    // isNull holds only for a JSON null, while a missing key reads as undefined. So the report
    // must carry formats_skipped as an explicit null.
    EXPECT_TRUE(deep["formats_skipped"].isNull());
    EXPECT_GT(deep["bytes_before"].toInt(), deep["bytes_after"].toInt());
}

TEST(CliDeep, BinaryWorkbooksKeepWhatLibreOfficeSeesAndAreExplained) {
    tess::test::TempDir dir;
    const QString input = dir.file("many.xlsb");
    tess::test::runCommand("/usr/bin/python3 '" TESS_SOURCE_DIR
                           "/tests/engine/xlsb/make_deep_fixture.py' '" TESS_SOURCE_DIR
                           "/tests/data/sheetjs-merge_cells.xlsb' " +
                           quoted(input));
    ASSERT_EQ(runCli({"-q", "-o", dir.file("plain"), input}), 0);
    ASSERT_EQ(runCli({"-q", "--deep", "-o", dir.file("deep"), input}), 0);
    const QString plain = dir.file("plain/many-reduced.xlsb");
    const QString deep = dir.file("deep/many-reduced.xlsb");
    const std::string result = tess::test::runCommand("/usr/bin/python3 '" TESS_SOURCE_DIR
                                                      "/tests/engine/xlsb/compare_deep.py' " +
                                                      quoted(plain) + " " + quoted(deep) + " " +
                                                      quoted(dir.file("work")) + " 2>&1")
                                   .output;
    // Any answer other than SKIP must be OK, and SKIP is accepted without a further check. The
    // size check below runs either way.
    if (result != "SKIP\n") {
        EXPECT_EQ(result, "OK\n");
    }
    // The deep output must be more than 2000 bytes smaller than the plain one. For example, a
    // plain file of 10000 bytes needs a deep file under 8000.
    EXPECT_LT(QFile(deep).size() + 2000, QFile(plain).size());

    QString json;
    ASSERT_EQ(runCli({"--explain", "--json", input}, &json), 0);
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object()["deep"].toObject();
    // The counts here come from the fixture script's output. A change to make_deep_fixture.py or
    // its source workbook changes these numbers.
    EXPECT_EQ(report["cell_formats"].toInt(), 2402);
    EXPECT_EQ(report["unused_cell_formats"].toInt(), 2390);
    EXPECT_EQ(report["duplicate_strings"].toInt(), 6);
    EXPECT_TRUE(report["formats_skipped"].isNull());
    EXPECT_TRUE(report["strings_skipped"].isNull());
}

TEST(CliDeep, LegacyWorkbooksAreSavedAsTrimmedAndExplainedAsKept) {
    tess::test::TempDir dir;
    // The input is read straight from the source tree. Only the outputs go into the temporary
    // folder through -o.
    const QString input = TESS_SOURCE_DIR "/tests/data/poi-15375.xls";
    ASSERT_EQ(runCli({"-q", "-o", dir.file("plain"), input}), 0);
    ASSERT_EQ(runCli({"-q", "--deep", "-o", dir.file("deep"), input}), 0);
    QFile a(dir.file("plain/poi-15375-reduced.xls")), b(dir.file("deep/poi-15375-reduced.xls"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Byte equality shows that --deep changes nothing in a legacy workbook beyond what the plain
    // trim writes.
    EXPECT_EQ(a.readAll(), b.readAll());
    QString text;
    // The exit code of this run is not checked; only its wording is.
    runCli({"--explain", input}, &text);
    EXPECT_TRUE(text.contains("kept as they are")) << text.toStdString();

    // A password-protected .xlsx is a compound file too, but no legacy
    // workbook: its pictures cannot be read at all.
    const QString encrypted = TESS_SOURCE_DIR "/tests/data/poi-protected_passtika.xlsx";
    // text is overwritten by each run, so every check refers to the run just before it.
    runCli({"--explain", encrypted}, &text);
    EXPECT_TRUE(text.contains("Pictures: cannot be read, the workbook is encrypted"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("legacy")) << text.toStdString();
    runCli({"--explain", "--json", encrypted}, &text);
    const QJsonObject pictures =
        QJsonDocument::fromJson(text.toUtf8()).object()["pictures"].toObject();
    // The whole pictures object must equal {"encrypted": true}, so any extra key in the report
    // fails the test.
    EXPECT_EQ(pictures, (QJsonObject{{"encrypted", true}})) << text.toStdString();
}

}  // namespace
