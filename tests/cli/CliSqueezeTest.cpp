// SPDX-License-Identifier: Apache-2.0
// tessaline-cli's recompression and --explain, checked by independent readers:
// python's zipfile and openpyxl.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
    bool crashed = false;
};

Result run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()), p.exitStatus() == QProcess::CrashExit};
}

const QString kCli = QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli");
const QString kPython = QStringLiteral("/usr/bin/python3");

QString data(const QString& name) {
    return QString::fromStdString(tess::test::dataFile(name.toStdString()));
}
QString script(const QString& name) {
    return QStringLiteral(TESS_SOURCE_DIR "/tests/cli/") + name;
}

const QStringList kPackages = {"calamine-errors.xlsx",     "xlsxwriter-set_column04.xlsx",
                               "sheetjs-merge_cells.xlsx", "sheetjs-merge_cells.xlsb",
                               "sheetjs-freeze.xlsb",      "calamine-issue_186.xlsb"};

qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        total += file.size();
    }
    return total;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The default and --best (and its old name) against --trim-only: every
// part's uncompressed bytes kept, fewer bytes in all, legacy workbooks
// written as trimmed.
TEST(CliSqueeze, RecompressedWorkbooksHoldTheTrimmedPartsInFewerBytes) {
    tess::test::TempDir dir;
    QStringList inputs;
    for (const QString& name : kPackages) {
        inputs << data(name);
    }
    inputs << data("poi-14460.xls");  // nothing to recompress: saved as trimmed
    const QStringList modes{"--trim-only", "", "--best", "--recompress"};
    QStringList folders;
    for (const QString& mode : modes) {
        folders << dir.mkdir(mode.isEmpty() ? QStringLiteral("default") : mode.mid(2));
        const QStringList option = mode.isEmpty() ? QStringList{} : QStringList{mode};
        const Result r = run(kCli, QStringList{"-q", "-o", folders.last()} + option + inputs);
        ASSERT_EQ(r.exitCode, 0) << mode.toStdString() << r.err.toStdString();
        // No temporary file of the recompression is left behind.
        EXPECT_EQ(QDir(folders.last()).entryList(QDir::Files).size(), inputs.size());
    }
    for (const QString& packed : folders.mid(1)) {
        const Result check = run(kPython, {script("compare_recompressed.py"), folders[0], packed});
        EXPECT_EQ(check.exitCode, 0)
            << packed.toStdString() << check.out.toStdString() << check.err.toStdString();
        EXPECT_EQ(bytesOf(folders[0] + "/poi-14460-reduced.xls"),
                  bytesOf(packed + "/poi-14460-reduced.xls"));
    }
    const qint64 trimmed = folderBytes(folders[0]), standard = folderBytes(folders[1]),
                 best = folderBytes(folders[2]);
    EXPECT_LT(standard, trimmed);
    EXPECT_LE(best, standard);
    EXPECT_EQ(folderBytes(folders[3]), best);
}

TEST(CliSqueeze, ExplainAgreesWithZipfileAndOpenpyxl) {
    QStringList args{script("explain_oracle.py"), kCli};
    for (const QString& name : kPackages) {
        args << data(name);
    }
    const Result r = run(kPython, args);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

TEST(CliSqueeze, ExplainReportsWhatItCouldReadOfDamagedWorkbooksAndWritesNothing) {
    tess::test::TempDir dir;
    QFile whole(data("sheetjs-merge_cells.xlsx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // A sheet part's data damaged behind an intact directory: the parts are
    // listed, the worksheets cannot be read.
    QByteArray damagedPart = bytes;
    const qsizetype sheet = damagedPart.indexOf("xl/worksheets/sheet1.xml") + 40;
    for (qsizetype i = sheet; i < sheet + 200; ++i) {
        damagedPart[i] = static_cast<char>(damagedPart[i] ^ 0x5A);
    }
    dir.write("part.xlsx", damagedPart);
    dir.write("cut.xlsx", bytes.left(bytes.size() / 2));
    dir.write("xls.xls", data("poi-14460.xls").toUtf8());  // a file holding only a path

    const Result r = run(kCli, {"--explain", "--json", dir.file("part.xlsx"), dir.file("cut.xlsx"),
                                dir.file("xls.xls")});
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString() << r.err.toStdString();
    const QJsonObject part = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_GT(part["parts"].toArray().size(), 5);
    EXPECT_FALSE(part["damage"].toArray().isEmpty());
    EXPECT_TRUE(part["bytes_trimmed"].isNull());
    // Each damage carries the kind, and the part where known, that a failed
    // reduction of the same file reports.
    const struct {
        const char* kind;
        const char* part;
    } expected[] = {{"damaged_part", "xl/worksheets/sheet1.xml"},
                    {"damaged_package", nullptr},
                    {"not_a_workbook", nullptr}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonArray damage =
            QJsonDocument::fromJson(lines[i].toUtf8()).object()["damage"].toArray();
        ASSERT_FALSE(damage.isEmpty()) << lines[i].toStdString();
        const QJsonObject first = damage.first().toObject();
        EXPECT_EQ(first["kind"].toString().toStdString(), expected[i].kind)
            << lines[i].toStdString();
        EXPECT_FALSE(first["error"].toString().isEmpty()) << lines[i].toStdString();
        if (expected[i].part) {
            EXPECT_EQ(first["part"].toString().toStdString(), expected[i].part)
                << lines[i].toStdString();
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// Names from the file (its parts, its sheets) and the file's own name reach
// the terminal escaped, never as escape sequences acting on it.
TEST(CliSqueeze, ExplainEscapesNamesBeforeTheyReachTheTerminal) {
    tess::test::TempDir dir;
    QFile whole(data("sheetjs-merge_cells.xlsx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // Same length, so every offset in the package still holds.
    bytes.replace("docProps/app.xml", "docProps/\x1b[2.xml");
    const QString evil = dir.write("a\x1b]0;owned\x07.xlsx", bytes);
    const Result r = run(kCli, {"--explain", evil});
    EXPECT_FALSE(r.crashed);
    EXPECT_FALSE(r.out.contains(QChar(0x1b))) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains(QChar(0x1b))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("docProps/\\x1B[2.xml")) << r.out.toStdString();

    // What the workbook holds, quoted in why the deep step would keep its
    // strings and formats: a cell naming a string by control characters, a
    // cell format by a bell.
    const QString quoted = dir.file("quoted.xlsx");
    const Result made = run(kPython, {"-c", R"(import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as out:
    for name in src.namelist():
        data = src.read(name)
        if name == "xl/worksheets/sheet1.xml":
            data = data.replace(b'<c r="A1" s="1" t="s"><v>0</v>',
                                b'<c r="A1" s="1" t="s"><v>\x1b]0;owned\x07\x00</v>', 1)
            data = data.replace(b'<c r="B1" s="1"/>', b'<c r="B1" s="\x07"/>', 1)
        out.writestr(name, data)
)",
                                      data("sheetjs-merge_cells.xlsx"), quoted});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const Result deep = run(kCli, {"--explain", quoted});
    EXPECT_FALSE(deep.out.contains(QChar(0x1b))) << deep.out.toStdString();
    EXPECT_FALSE(deep.out.contains(QChar(0x07))) << deep.out.toStdString();
    EXPECT_FALSE(deep.out.contains(QChar(0))) << deep.out.toStdString();
    EXPECT_TRUE(deep.out.contains("\"\\x1B]0;owned\\x07\\x00\"")) << deep.out.toStdString();
    EXPECT_TRUE(deep.out.contains("\"\\x07\"")) << deep.out.toStdString();
}

}  // namespace
