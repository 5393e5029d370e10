// SPDX-License-Identifier: Apache-2.0
// The savings --explain prints are what reducing the same workbooks writes:
// its trimmed and recompressed sizes against the real outputs' sizes.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>

#include "tests/support/TempDir.h"

namespace {

// TESS_PROGRAM_DIR is supplied by the build, so this is the freshly built program.
const QString kCli = QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli");

QString run(const QStringList& args) {
    QProcess p;
    p.start(kCli, args);
    // Waits up to 300000 ms (five minutes). A nonzero exit code is recorded as a failure, but
    // stdout is still returned.
    p.waitForFinished(300000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A saving as the text report words it: "12.5% saved".
QString saved(qint64 before, qint64 after) {
    // For example, 800 bytes before and 700 after gives 100 × 100 / 800 = 12.5, written with one
    // decimal in the default locale as "12.5% saved".
    const double percent =
        100.0 * static_cast<double>(before - after) / static_cast<double>(before);
    return QLocale().toString(percent, 'f', 1) + QStringLiteral("% saved");
}

}  // namespace

TEST(ExplainFigures, TrimmedAndRecompressedSizesAreThoseOfTheRealOutputs) {
    tess::test::TempDir dir;
    // Both binary and XML packages, and a legacy workbook with nothing to recompress.
    const QStringList names{"calamine-errors.xlsx", "sheetjs-merge_cells.xlsb",
                            "xlsxwriter-set_column04.xlsx", "poi-14460.xls"};
    QStringList inputs;
    for (const QString& name : names) {
        inputs << QStringLiteral(TESS_SOURCE_DIR "/tests/data/") + name;
    }
    // Three real runs write the trimmed, default and --best outputs into separate folders, so
    // their sizes can be read back.
    run(QStringList{"-q", "--trim-only", "-o", dir.mkdir("plain")} + inputs);
    run(QStringList{"-q", "-o", dir.mkdir("default")} + inputs);
    run(QStringList{"-q", "--best", "-o", dir.mkdir("packed")} + inputs);
    // --explain --json is expected to print one line per input, in input order.
    const QStringList lines =
        run(QStringList{"--explain", "--json"} + inputs).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QJsonObject e = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        const int dot = names[i].lastIndexOf('.');
        // Inserts "-reduced" before the last dot, so "poi-14460.xls" becomes
        // "poi-14460-reduced.xls".
        const QString output = names[i].left(dot) + "-reduced" + names[i].mid(dot);
        const qint64 plain = QFile(dir.file("plain/" + output)).size();
        EXPECT_EQ(e["bytes_trimmed"].toInteger(), plain);
        EXPECT_EQ(e["bytes_default"].toInteger(), QFile(dir.file("default/" + output)).size());
        if (names[i].endsWith(".xls")) {
            // The legacy .xls has nothing to recompress, so its recompressed figure is null.
            EXPECT_TRUE(e["bytes_recompressed"].isNull());
            continue;
        }
        const qint64 packed = QFile(dir.file("packed/" + output)).size();
        EXPECT_LT(packed, plain) << "recompression must save something for the check to bite";
        EXPECT_EQ(e["bytes_recompressed"].toInteger(), packed);
        // The text report words the same three savings, each from its own output.
        const qint64 before = QFile(inputs[i]).size();
        const qint64 standard = QFile(dir.file("default/" + output)).size();
        // If the two savings rounded to the same text, the substring checks could not tell them
        // apart.
        ASSERT_NE(saved(before, standard), saved(before, plain)) << "the check would not bite";
        const QString text = run({"--explain", inputs[i]});
        // In the text, the trimmed saving is followed by ";", the default one by ", with --best",
        // and the --best one ends its line.
        EXPECT_TRUE(text.contains("(" + saved(before, plain) + ");")) << text.toStdString();
        EXPECT_TRUE(text.contains("(" + saved(before, standard) + "), with --best"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("(" + saved(before, packed) + ")\n")) << text.toStdString();
    }
}
