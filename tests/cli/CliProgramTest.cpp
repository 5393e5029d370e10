// SPDX-License-Identifier: Apache-2.0
// tessaline-cli as users run it, on real workbooks with the real engine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"

namespace {

// Holds the exit code and both output streams of one finished run, decoded in the local 8-bit
// encoding.
struct Result {
    int exitCode = -1;
    QString out, err;
};

// Unlike the single-stream helper in the deep tests, this one collects standard error as well, for
// the messages that go there.
Result runCli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli"), args);
    cli.waitForFinished(120000);
    return {cli.exitCode(), QString::fromLocal8Bit(cli.readAllStandardOutput()),
            QString::fromLocal8Bit(cli.readAllStandardError())};
}

// Gives the SHA-256 of a file's whole content. It is taken before and after a run to show the
// input was not touched.
QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Copies a bundled data file to a path inside dir. It returns the path the support helper reports,
// which the tests then use as the input key.
QString copyOf(const tess::test::TempDir& dir, const QString& dataName, const QString& as) {
    return QString::fromStdString(
        tess::test::copyDataFile(dataName.toStdString(), dir.file(as).toStdString()));
}

TEST(CliProgram, ReducesAFolderInParallelAndReportsEveryWorkbook) {
    tess::test::TempDir dir;
    // Only a.xlsx is kept as a variable, because its digest and its detailed report are checked.
    const QString a = copyOf(dir, "calamine-issue_553.xlsx", "in/a.xlsx");
    copyOf(dir, "xlsxwriter-set_column04.xlsx", "in/sub/b.xlsx");
    copyOf(dir, "openpyxl-null_file.xlsx", "in/broken.xlsx");
    copyOf(dir, "calamine-errors.xlsx", "in/sub/a.xlsx");  // same output name as in/a.xlsx
    const QByteArray before = digest(a);

    // -j 2 runs two workbooks at once. Given the folder, the program walks it, subfolder included,
    // so all four workbooks are reduced into out.
    const Result r = runCli({"--json", "-j", "2", "-o", dir.mkdir("out"), dir.file("in")});

    // Exit code 1 follows from at least one failed workbook, even though others were reduced.
    EXPECT_EQ(r.exitCode, 1);
    QMap<QString, QJsonObject> byInput;
    // With --json each workbook's result is one JSON line. Keying the lines by input path keeps
    // the checks independent of the order the lines arrive in.
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        byInput[o["input"].toString()] = o;
    }
    // Four distinct inputs show that every workbook is reported, the failures included.
    ASSERT_EQ(byInput.size(), 4) << r.out.toStdString();
    const QJsonObject reduced = byInput[a];
    EXPECT_EQ(reduced["status"], "reduced");
    EXPECT_EQ(reduced["output"], dir.file("out/a-reduced.xlsx"));
    EXPECT_LT(reduced["bytes_after"].toInteger(), reduced["bytes_before"].toInteger());
    // bytes_after must be the real size of the file on disk, not an estimate.
    EXPECT_EQ(QFile(dir.file("out/a-reduced.xlsx")).size(), reduced["bytes_after"].toInteger());
    EXPECT_EQ(byInput[dir.file("in/sub/b.xlsx")]["status"], "reduced");
    EXPECT_EQ(byInput[dir.file("in/broken.xlsx")]["status"], "failed");
    EXPECT_EQ(byInput[dir.file("in/broken.xlsx")]["kind"], "not_a_workbook");
    // in/sub/a.xlsx would also write out/a-reduced.xlsx. Its refusal carries the "already writes"
    // message and the kind not_allowed.
    EXPECT_TRUE(byInput[dir.file("in/sub/a.xlsx")]["error"].toString().contains("already writes"));
    EXPECT_EQ(byInput[dir.file("in/sub/a.xlsx")]["kind"], "not_allowed");
    // A reduced workbook's JSON carries no kind key at all.
    EXPECT_FALSE(reduced.contains("kind"));
    EXPECT_EQ(digest(a), before);
}

// A copy of a package with its worksheet's deflated data garbled, and one
// whose worksheet says it inflates to 16 bytes, far fewer than it does.
void writeDamagedPackages(const QString& from, const QString& garbled, const QString& lying) {
    // The script rewrites every member deflated into memory. It then finds the worksheet's data
    // after its local header: 30 fixed bytes plus the name and extra lengths read at offsets 26 to
    // 30. The garbled copy XORs those bytes with 0x55, keeping the first and last two. The lying
    // copy writes 16 as the uncompressed size in the local header and in the matching central
    // directory entry.
    const std::string script = R"(
import io, struct, sys, zipfile
src, garbled, lying = sys.argv[1:]
buf = io.BytesIO()
with zipfile.ZipFile(src) as z, zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as out:
    for name in z.namelist():
        out.writestr(name, z.read(name))
data = buf.getvalue()
info = zipfile.ZipFile(io.BytesIO(data)).getinfo("xl/worksheets/sheet1.xml")
at = info.header_offset
start = at + 30 + sum(struct.unpack("<HH", data[at + 26:at + 30]))
bad = bytearray(data)
for k in range(start + 2, start + info.compress_size - 2):
    bad[k] ^= 0x55
open(garbled, "wb").write(bad)
lie = bytearray(data)
struct.pack_into("<I", lie, at + 22, 16)
c = lie.find(b"PK\x01\x02")
while c >= 0:
    n = struct.unpack("<H", lie[c + 28:c + 30])[0]
    if lie[c + 46:c + 46 + n] == b"xl/worksheets/sheet1.xml":
        struct.pack_into("<I", lie, c + 24, 16)
    c = lie.find(b"PK\x01\x02", c + 4)
open(lying, "wb").write(lie)
)";
    // The script travels inside single quotes on the shell line. This works because its text uses
    // only double quotes; a single quote added to it would end the argument early.
    tess::test::runCommand("/usr/bin/python3 -c '" + script + "' '" + from.toStdString() + "' '" +
                           garbled.toStdString() + "' '" + lying.toStdString() + "'");
}

// Whether the process has its own handler for SIGINT yet.
bool catchesInterrupt(qint64 pid) {
    // A process that has already exited has no status file. Its failed open answers false, and the
    // waiting loop also stops on the process state.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            // SigCgt is a hexadecimal mask in which bit n-1 stands for signal n. With SIGINT being
            // 2 on Linux, a mask of 0000000000000002 gives (2 >> 1) & 1 = 1.
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1;
        }
    }
    return false;
}

// Each kind of failure the manual lists, from a real input or condition, as
// JSON names it ("unknown" stands for a fault of the program itself, which
// no input is meant to reach).
TEST(CliProgram, EveryJsonKindComesFromARealCause) {
    tess::test::TempDir dir;
    const QString data = QStringLiteral(TESS_SOURCE_DIR "/tests/data/");
    writeDamagedPackages(data + "sheetjs-merge_cells.xlsx", dir.file("garbled.xlsx"),
                         dir.file("lying.xlsx"));
    // A file written inside out/blocked-reduced.xlsx makes that name a folder. Reducing
    // blocked.xlsx into out then fails at the rename, which gives write_failed.
    const QString blocked = copyOf(dir, "calamine-issue_553.xlsx", "blocked.xlsx");
    dir.write("out/blocked-reduced.xlsx/occupied");
    // Each entry pairs an input with the kind its JSON line must report. An input missing from the
    // output reads as an empty kind and fails its check.
    const struct {
        QString input;
        const char* kind;
    } causes[] = {
        {dir.write("text.xlsx", "just some text"), "not_a_workbook"},
        {dir.file("missing.xlsx"), "cannot_read"},
        {dir.write("zip.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z')),
         "damaged_package"},
        {dir.file("garbled.xlsx"), "damaged_part"},
        {copyOf(dir, "poi-protected_passtika.xlsx", "secret.xlsx"), "password_protected"},
        {dir.write("early.xls", QByteArray("\x09\x00\x04\x00\x02\x00\x10\x00", 8)),
         "unsupported_format"},
        {dir.file("lying.xlsx"), "limit_exceeded"},
        {blocked, "write_failed"},
        {copyOf(dir, "calamine-issue_553.xlsx", "again/blocked.xlsx"), "not_allowed"},
    };
    // All inputs go into one output folder, so blocked.xlsx and again/blocked.xlsx both aim at
    // out/blocked-reduced.xlsx. The test expects the one listed later to be refused.
    QStringList args{"--json", "-j", "1", "-o", dir.file("out")};
    for (const auto& cause : causes) {
        args << cause.input;
    }
    const Result r = runCli(args);
    // Every input fails, so the run exits 1.
    EXPECT_EQ(r.exitCode, 1);
    QMap<QString, QString> kinds;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        kinds[o["input"].toString()] = o["kind"].toString();
    }
    for (const auto& cause : causes) {
        EXPECT_EQ(kinds.value(cause.input), cause.kind) << cause.input.toStdString();
    }

    // Interrupted, the workbooks under way finish and the rest are cancelled.
    QStringList many{"--json", "-j", "1", "-o", dir.file("many")};
    // Forty copies of the same workbook give the run enough work that the interrupt arrives while
    // workbooks are still waiting.
    for (int i = 0; i < 40; ++i) {
        many << copyOf(dir, "calamine-issue_553.xlsx", QStringLiteral("many/%1.xlsx").arg(i));
    }
    QProcess cli;
    cli.start(QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli"), many);
    ASSERT_TRUE(cli.waitForStarted());
    // The signal is sent only once the program has its own SIGINT handler. Signalled earlier, the
    // default action would end it before any report was written.
    while (!catchesInterrupt(cli.processId()) && cli.state() == QProcess::Running) {
        QThread::usleep(200);
    }
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    cli.waitForFinished(120000);
    EXPECT_EQ(cli.exitCode(), 1);
    const QList<QByteArray> lines = cli.readAllStandardOutput().trimmed().split('\n');
    // Forty lines show that every workbook is reported, whether it finished or was cancelled.
    EXPECT_EQ(lines.size(), 40);
    // Only the last line is checked, and it must be a cancelled workbook.
    EXPECT_EQ(QJsonDocument::fromJson(lines.last()).object()["kind"], "cancelled");
}

// A workbook of two sheets formatted far below their content, the second
// protected (openpyxl locks deleting rows and columns with the sheet).
QString protectedWorkbook(const tess::test::TempDir& dir) {
    const QString path = dir.file("locked.xlsx");
    // Column A is made bold from row 2 to 299 on both sheets, far below the single value in A1.
    // Only the sheet named Locked is protected.
    const char* script = R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
wb.active.title = "Open"
wb.create_sheet("Locked")
for ws in wb.worksheets:
    ws["A1"] = 1
    for r in range(2, 300):
        ws.cell(row=r, column=1).font = Font(bold=True)
wb["Locked"].protection.sheet = True
wb.save(sys.argv[1])
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // The script's exit status is not checked. The test asserts instead that the workbook file
    // exists.
    python.waitForFinished(60000);
    return path;
}

TEST(CliProgram, NamesTheSheetsItLeftAsTheyWereBecauseTheyAreProtected) {
    tess::test::TempDir dir;
    const QString book = protectedWorkbook(dir);
    ASSERT_TRUE(QFile::exists(book));

    // Without -o the output is written beside the input.
    const Result text = runCli({book});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_TRUE(
        text.out.contains("  Sheet \"Locked\" was left as it was: the worksheet is "
                          "protected against deleting rows\n"))
        << text.out.toStdString();
    // The unprotected sheet is trimmed, so its name never appears in the report.
    EXPECT_FALSE(text.out.contains("\"Open\""));
    EXPECT_TRUE(text.out.contains("Total (1 of 1 reduced, 1 sheet left as it was)"));

    // With one workbook, the whole of standard output is a single JSON object.
    const Result json = runCli({"--json", book});
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonArray kept = o["sheets_kept"].toArray();
    ASSERT_EQ(kept.size(), 1) << json.out.toStdString();
    EXPECT_EQ(kept[0].toObject()["name"], "Locked");
    EXPECT_EQ(kept[0].toObject()["cause"], "protected");

    // --explain reports the same cause in the conditional: "would be left".
    const Result explain = runCli({"--explain", book});
    EXPECT_TRUE(
        explain.out.contains("  Sheet \"Locked\" would be left as it was: the worksheet is "
                             "protected against deleting rows\n"))
        << explain.out.toStdString();
    const Result explainJson = runCli({"--explain", "--json", book});
    const QJsonObject e = QJsonDocument::fromJson(explainJson.out.toUtf8()).object();
    EXPECT_EQ(e["sheets_kept"].toArray().size(), 1) << explainJson.out.toStdString();
}

TEST(CliProgram, PrintsATableAndExitsZeroWhenAllWereReduced) {
    tess::test::TempDir dir;
    const QString a = copyOf(dir, "calamine-issue_553.xlsx", "a.xlsx");
    const Result r = runCli({a});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(a));
    EXPECT_TRUE(r.out.contains("Total (1 of 1 reduced)"));
    EXPECT_TRUE(QFile::exists(dir.file("a-reduced.xlsx")));

    const Result quiet = runCli({"-q", a});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.out.isEmpty());

    // A non-numeric -j and a call with no arguments are both usage errors, which exit with 2.
    EXPECT_EQ(runCli({"-j", "x", a}).exitCode, 2);
    EXPECT_EQ(runCli({}).exitCode, 2);
}

TEST(CliProgram, ASecondRunOnAFolderReplacesTheFirstRunsOutputs) {
    tess::test::TempDir dir;
    copyOf(dir, "sheetjs-merge_cells.xlsx", "in/a.xlsx");
    const Result first = runCli({dir.file("in")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The first run wrote a-reduced.xlsx into in/ itself, because no -o was given.
    QFile output(dir.file("in/a-reduced.xlsx"));
    ASSERT_TRUE(output.open(QIODevice::ReadWrite));
    output.write("stale");  // so the replacement shows
    output.close();

    const Result second = runCli({dir.file("in")});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // The second walk finds a-reduced.xlsx among the inputs. It skips it with a message on
    // standard error instead of reducing it, yet still rewrites it from a.xlsx.
    EXPECT_TRUE(second.err.contains("Skipped " + dir.file("in/a-reduced.xlsx")))
        << second.err.toStdString();
    EXPECT_TRUE(second.out.contains("Total (1 of 1 reduced)")) << second.out.toStdString();
    // After the rewrite the output must be more than 100 bytes.
    EXPECT_GT(QFile(dir.file("in/a-reduced.xlsx")).size(), 100);
    // Nothing of the saves is left in the folder.
    EXPECT_EQ(QDir(dir.file("in")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(CliProgram, StandardInputIsNotAFolderToWriteInto) {
    tess::test::TempDir dir;
    const QString a = copyOf(dir, "sheetjs-merge_cells.xlsx", "a.xlsx");
    QProcess cli;
    cli.setStandardInputFile(a);
    // /dev/stdin is passed as the input path. Without -o its output would have to go beside it, in
    // /dev.
    cli.start(QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli"), {"/dev/stdin"});
    cli.waitForFinished(120000);
    // The program refuses with exit code 1 and names -o in its message, pointing to the way out.
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(cli.readAllStandardError()).contains("-o"));
    EXPECT_FALSE(QFile::exists("/dev/stdin-reduced"));
    // Removes the output in case it was created.
    QFile::remove("/dev/stdin-reduced");
}

TEST(CliProgram, EscapeSequencesInNamesNeverReachTheTerminal) {
    tess::test::TempDir dir;
    // The file name holds a window-title sequence ended by a bell and a clear-screen sequence.
    const QString evil = dir.write("a\x1b]0;owned\x07\x1b[2J.xlsx", "not a workbook");
    const Result r = runCli({"-o", "", evil});
    EXPECT_EQ(r.exitCode, 2);  // an empty output folder is a usage error
    const Result failed = runCli({evil});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.err.contains(QChar(0x1b))) << failed.err.toStdString();
    EXPECT_FALSE(failed.out.contains(QChar(0x1b)));
    // The escape reaches standard error as the printable text \x1B.
    EXPECT_TRUE(failed.err.contains("\\x1B[2J")) << failed.err.toStdString();
}

TEST(CliProgram, MakesAMissingOutputFolderAndSaysWhenItCannot) {
    tess::test::TempDir dir;
    const QString a = copyOf(dir, "calamine-issue_553.xlsx", "a.xlsx");
    const Result made = runCli({"-q", "-o", dir.file("new/deeper"), a});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // Both missing levels, new and deeper, are created for the output.
    EXPECT_TRUE(QFile::exists(dir.file("new/deeper/a-reduced.xlsx")));

    const QString blocked = dir.write("file") + "/out";  // a file stands where a folder must go
    const Result refused = runCli({"-o", blocked, a});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("cannot create the output folder " + blocked))
        << refused.err.toStdString();
}

// A walk fails even for root when a folder's path is longer than the system
// takes: the reachable workbooks are reduced and the run still counts as failed.
TEST(CliProgram, ExitsOneWhenAFolderWalkFails) {
    tess::test::TempDir dir;
    copyOf(dir, "calamine-issue_553.xlsx", "in/a.xlsx");
    // The tree is built with mkdirat and openat relative to an open handle, one level at a time.
    // No full path past the system's limit is ever passed to the kernel that way.
    int fd = open(QFile::encodeName(dir.file("in")).constData(), O_RDONLY | O_DIRECTORY);
    const std::string level(200, 'd');
    for (int i = 0; i < 25 && fd >= 0; ++i) {  // 25 levels of 200 characters: past PATH_MAX
        mkdirat(fd, level.c_str(), 0755);
        const int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    // A handle that is still valid shows that every level was both made and opened.
    ASSERT_GE(fd, 0);
    close(fd);

    const Result r = runCli({"-q", dir.file("in")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Cannot read")) << r.err.toStdString();
    // The workbook the walk could reach is still reduced despite the failed walk.
    EXPECT_TRUE(QFile::exists(dir.file("in/a-reduced.xlsx")));
    // The tree is deeper than Qt's clean-up reaches; rm walks it by handles.
    QProcess::execute("rm", {"-rf", dir.file("in/" + QString::fromStdString(level))});
}

// A folder standing at the output's name makes the rename into place fail
// after every byte was written: the run must say so and exit 1, with nothing
// left beside the output, whether it recompresses or not.
TEST(CliProgram, AFailedRenameIsAFailedRun) {
    tess::test::TempDir dir;
    const QString a = copyOf(dir, "calamine-issue_553.xlsx", "a.xlsx");
    // The output's name is taken by a folder holding one file, so every rename into place below
    // fails.
    dir.write("out/a-reduced.xlsx/occupied");
    // The three modes are --trim-only, the default, and --best. Each reaches the rename along its
    // own save path.
    for (const QStringList& extra :
         {QStringList{"--trim-only"}, QStringList{}, QStringList{"--best"}}) {
        const Result r = runCli(extra + QStringList{"--json", "-o", dir.file("out"), a});
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(o["status"], "failed");
        EXPECT_EQ(o["kind"], "write_failed");
        EXPECT_TRUE(o["error"].toString().startsWith("Cannot save the reduced copy of " + a +
                                                     " as " + dir.file("out/a-reduced.xlsx")))
            << o["error"].toString().toStdString();
        // Only the occupying folder remains in out, so no temporary file of the save is left
        // beside it.
        EXPECT_EQ(
            QDir(dir.file("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"a-reduced.xlsx"});
    }
    // In text mode the failure goes to standard error with the program's prefix. The table marks
    // the workbook failed and shows no percentage.
    const Result plain = runCli({"-o", dir.file("out"), a});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.err.contains("tessaline-cli: Cannot save the reduced copy of " + a))
        << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains("failed")) << plain.out.toStdString();
    EXPECT_FALSE(plain.out.contains("%")) << plain.out.toStdString();
}

// Under a file-size limit the program is not killed by SIGXFSZ: the write
// fails as on a full disk, the run says so and leaves no temporary file.
TEST(CliProgram, AFileSizeLimitIsReportedNotADeath) {
    tess::test::TempDir dir;
    const QString a = copyOf(dir, "calamine-issue_553.xlsx", "a.xlsx");
    const QString out = dir.mkdir("out");
    QProcess cli;
    // The modifier runs in the child before the program starts, so only the program gets the limit
    // of 4096 bytes. SIGXFSZ's default action would end it; the test expects a normal exit
    // instead.
    cli.setChildProcessModifier([] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    cli.start(QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli"), {"-o", out, a});
    cli.waitForFinished(120000);
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    // "File too large" is the system's text for EFBIG, the error a write past the limit returns
    // once the signal does not end the process.
    EXPECT_TRUE(err.contains("File too large")) << err.toStdString();
    EXPECT_TRUE(
        QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

}  // namespace
