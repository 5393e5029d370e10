// SPDX-License-Identifier: Apache-2.0
// tessaline-cli --files-from as users run it: lists from find, from a file
// and from standard input, and the batch examples of README.md.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>

#include "tests/support/Command.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

const QString kCli = QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli");

Result run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString copyOf(const tess::test::TempDir& dir, const QString& dataName, const QString& as) {
    return QString::fromStdString(
        tess::test::copyDataFile(dataName.toStdString(), dir.file(as).toStdString()));
}

QList<QJsonObject> jsonObjects(const QByteArray& out) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.isEmpty()) {
            objects << QJsonDocument::fromJson(line).object();
        }
    }
    return objects;
}

QJsonObject firstObject(const QString& jsonl) {
    QFile file(jsonl);
    file.open(QIODevice::ReadOnly);
    const auto objects = jsonObjects(file.readAll());
    return objects.isEmpty() ? QJsonObject() : objects.first();
}

QStringList inputsOf(const QByteArray& out) {
    QStringList inputs;
    for (const QJsonObject& o : jsonObjects(out)) {
        inputs << o["input"].toString();
    }
    return inputs;
}

}  // namespace

TEST(FilesFrom, ReadsNulAndNewlineListsWithOddNamesInTheirOrder) {
    tess::test::TempDir dir;
    const QString spaced = copyOf(dir, "sheetjs-merge_cells.xlsx", "in/with space.xlsx");
    const QString broken = copyOf(dir, "sheetjs-freeze.xlsb", "in/two\nlines.xlsb");
    const QString plain = copyOf(dir, "poi-15375.xls", "in/plain.xls");
    const QString folder = dir.file("in2");
    const QString inFolder = copyOf(dir, "calamine-issue_553.xlsx", "in2/sub/c.xlsx");

    const QByteArray nulList = (plain + u'\0' + broken + u'\0' + folder + u'\0' + spaced).toUtf8();
    const Result r =
        run(kCli, {"--files-from", "-", "-0", "--json", "-j", "3", "-o", dir.file("out")}, nulList);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(inputsOf(r.out), (QStringList{plain, broken, inFolder, spaced}));
    for (const QJsonObject& o : jsonObjects(r.out)) {
        EXPECT_EQ(o["status"], "reduced") << o["input"].toString().toStdString();
        EXPECT_TRUE(QFile::exists(o["output"].toString()));
    }

    // The same as lines from a file; a name with a newline cannot be said
    // there, so it is left out. A table, with its total, as usual.
    const QString list = dir.write("list.txt", (spaced + u'\n' + plain + u'\n').toUtf8());
    const Result lines = run(kCli, {"--files-from", list, "-o", dir.file("out2")});
    EXPECT_EQ(lines.exitCode, 0) << lines.err.toStdString();
    const QString table = QString::fromLocal8Bit(lines.out);
    EXPECT_LT(table.indexOf(spaced), table.indexOf(plain)) << table.toStdString();
    EXPECT_TRUE(table.contains("Total (2 of 2 reduced)")) << table.toStdString();
}

TEST(FilesFrom, FailuresAndProblemsOfTheListFailTheRun) {
    tess::test::TempDir dir;
    const QString good = copyOf(dir, "sheetjs-merge_cells.xlsx", "a.xlsx");
    const QString missing = dir.file("missing.xlsx");
    const Result r =
        run(kCli, {"--files-from", "-", "--json"}, (good + u'\n' + missing + u'\n').toUtf8());
    EXPECT_EQ(r.exitCode, 1);
    const auto objects = jsonObjects(r.out);
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0]["status"], "reduced");
    EXPECT_EQ(objects[1]["status"], "failed");
    // A success after a failure does not make up for it.
    const Result later = run(kCli, {"--files-from", "-", "--json", "-o", dir.file("later")},
                             (missing + u'\n' + good + u'\n').toUtf8());
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_EQ(inputsOf(later.out), (QStringList{missing, good}));

    // A list from find -print0 read as lines: what it holds is not reduced
    // in pieces; the user is told about -0.
    const Result nul = run(kCli, {"--files-from", "-"}, (good + u'\0').toUtf8());
    EXPECT_EQ(nul.exitCode, 1);
    EXPECT_TRUE(nul.err.contains("-0")) << nul.err.toStdString();

    const Result none = run(kCli, {"--files-from", dir.file("no-list")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("Cannot read the list")) << none.err.toStdString();
}

// The empty share of a split list, or a list of folders without workbooks,
// leaves nothing undone: said, and no failure.
TEST(FilesFrom, AListNamingNoWorkbookIsNoFailure) {
    tess::test::TempDir dir;
    const QString empty = dir.mkdir("empty");
    for (const QStringList& args :
         {QStringList{"--files-from", "-"}, QStringList{"--files-from", "-", "-0", "--json"},
          QStringList{"--explain", "--files-from", "-"}}) {
        const QByteArray end(2, args.contains("-0") ? '\0' : '\n');
        for (const QByteArray& list : {QByteArray(), end, empty.toUtf8() + end}) {
            const Result r = run(kCli, args, list);
            EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << " " << list.toStdString();
            EXPECT_TRUE(r.err.contains("no workbooks found")) << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
    }
    // Named on the command line, a folder without workbooks is still a mistake.
    EXPECT_EQ(run(kCli, {empty}).exitCode, 1);
}

// The single-machine example of README.md, and the share of a list that each
// machine of a batch takes with split: together the shares cover the list.
TEST(FilesFrom, TheReadmeBatchExamplesRunAsWritten) {
    tess::test::TempDir dir;
    copyOf(dir, "sheetjs-merge_cells.xlsx", "share/dept a/a.xlsx");
    copyOf(dir, "poi-15375.xls", "share/b.xls");
    copyOf(dir, "calamine-issue_553.xlsx", "share/c.xlsx");
    const QString script = QStringLiteral(
        "cd \"$1\" && export PATH=\"$2:$PATH\" && "
        "find share -name '*.xl*' -print0 | "
        "tessaline-cli --files-from - -0 --json -o reduced > all.jsonl && "
        "find share -name '*.xl*' -print0 > all.list && "
        "for k in 1 2; do split -t '\\0' -n r/$k/2 all.list | "
        "tessaline-cli -j 2 --files-from - -0 --json -o share-$k; done "
        "> shares.jsonl");
    const Result r =
        run(QStringLiteral("bash"), {"-c", script, "bash", dir.path(), TESS_PROGRAM_DIR});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile all(dir.file("all.jsonl"));
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    const QStringList expected{QStringLiteral("share/b.xls"), QStringLiteral("share/c.xlsx"),
                               QStringLiteral("share/dept a/a.xlsx")};
    QStringList fromAll = inputsOf(all.readAll());
    fromAll.sort();
    EXPECT_EQ(fromAll, expected);
    QFile shares(dir.file("shares.jsonl"));
    ASSERT_TRUE(shares.open(QIODevice::ReadOnly));
    QStringList fromShares = inputsOf(shares.readAll());
    fromShares.sort();
    EXPECT_EQ(fromShares, expected);
    EXPECT_TRUE(QFile::exists(dir.file("reduced/a-reduced.xlsx")));
}

// File names are bytes: one that is not UTF-8 (Latin-1 from an old share) is
// reduced whether it is an argument, in a list (with CR LF line ends) or
// found in a folder, its copy is named after its own bytes, and reports
// write those bytes as \xNN, in the table and in JSON alike.
TEST(FilesFrom, NamesThatAreNotUtf8AreReducedEveryWayAndShownByteForByte) {
    tess::test::TempDir dir;
    copyOf(dir, "sheetjs-merge_cells.xlsx", "a.xlsx");
    const QString script = QStringLiteral(
        "cd \"$1\" && export PATH=\"$2:$PATH\" && cp a.xlsx $'caf\\xe9.xlsx' && "
        "mkdir $'d\\xe9' && cp a.xlsx $'d\\xe9/caf\\xe8.xlsx' || exit 9; s=0; "
        "tessaline-cli --json $'caf\\xe9.xlsx' > arg.jsonl || s=1; "
        "printf 'caf\\xe9.xlsx\\r\\n' | tessaline-cli --files-from - --json -o list > list.jsonl "
        "|| s=1; tessaline-cli --json -o folder $'d\\xe9' > folder.jsonl || s=1; "
        "tessaline-cli -o table $'caf\\xe9.xlsx' > table.txt || s=1; "
        "tessaline-cli --explain --json $'caf\\xe9.xlsx' > explain.jsonl || s=1; exit $s");
    const Result r =
        run(QStringLiteral("bash"), {"-c", script, "bash", dir.path(), TESS_PROGRAM_DIR});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    const std::filesystem::path root = dir.path().toStdString();
    for (const char* output : {"caf\xE9-reduced.xlsx", "list/caf\xE9-reduced.xlsx",
                               "folder/caf\xE8-reduced.xlsx", "table/caf\xE9-reduced.xlsx"}) {
        EXPECT_TRUE(std::filesystem::exists(root / output)) << output;
    }
    const struct {
        const char* report;
        QString input, output;
    } expected[] = {
        {"arg.jsonl", "caf\\xE9.xlsx", "./caf\\xE9-reduced.xlsx"},
        {"list.jsonl", "caf\\xE9.xlsx", "list/caf\\xE9-reduced.xlsx"},
        {"folder.jsonl", "d\\xE9/caf\\xE8.xlsx", "folder/caf\\xE8-reduced.xlsx"},
    };
    for (const auto& e : expected) {
        const QJsonObject o = firstObject(dir.file(e.report));
        EXPECT_EQ(o["input"].toString(), e.input) << e.report;
        EXPECT_EQ(o["output"].toString(), e.output) << e.report;
        EXPECT_EQ(o["status"].toString(), "reduced") << e.report;
    }
    EXPECT_EQ(firstObject(dir.file("explain.jsonl"))["input"].toString(), "caf\\xE9.xlsx");
    QFile table(dir.file("table.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray text = table.readAll();
    EXPECT_TRUE(text.contains("caf\\xE9.xlsx")) << text.toStdString();
    // QTemporaryDir cannot remove what its own names cannot say.
    std::filesystem::remove_all(root);
}

// Every option reaches every way of naming workbooks: for each option, an
// argument, a folder, a list in a file and a NUL list on standard input give
// the same bytes, and each option shows its own effect on them.
TEST(FilesFrom, EveryOptionReachesEveryWayOfNamingWorkbooks) {
    tess::test::TempDir dir;
    const QString source = dir.file("many.xlsx");
    tess::test::runCommand("/usr/bin/python3 '" TESS_SOURCE_DIR "/scripts/make-many-formats.py' '" +
                           source.toStdString() + "' 300");
    const QStringList options{"default", "--best", "--trim-only", "--deep", "-o"};
    const QStringList forms{"argument", "folder", "list", "nul list"};
    QMap<QString, QByteArray> made;  // option -> the bytes of its argument form
    for (const QString& option : options) {
        for (const QString& form : forms) {
            const QString cell = option + u'/' + form;
            const QString input = dir.write(cell + "/in/many.xlsx");
            QFile::remove(input);
            QFile::copy(source, input);
            QStringList args;
            if (option == "-o") {
                args << "-o" << dir.file(cell + "/out");
            } else if (option != "default") {
                args << option;
            }
            QByteArray list;
            if (form == "argument") {
                args << input;
            } else if (form == "folder") {
                args << dir.file(cell + "/in");
            } else if (form == "list") {
                args << "--files-from" << dir.write(cell + "/list.txt", (input + u'\n').toUtf8());
            } else {
                args << "--files-from"
                     << "-"
                     << "-0";
                list = (input + u'\0').toUtf8();
            }
            const Result r = run(kCli, args, list);
            EXPECT_EQ(r.exitCode, 0) << cell.toStdString() << ": " << r.err.toStdString();
            const QString output =
                dir.file(cell + (option == "-o" ? "/out" : "/in") + "/many-reduced.xlsx");
            if (option == "-o") {
                EXPECT_FALSE(QFile::exists(dir.file(cell + "/in/many-reduced.xlsx")));
            }
            QFile file(output);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << cell.toStdString();
            const QByteArray bytes = file.readAll();
            if (form == "argument") {
                made[option] = bytes;
            } else {
                EXPECT_TRUE(bytes == made[option]) << cell.toStdString() << " differs";
            }
        }
    }
    // Each option's own effect, against the default recompression.
    EXPECT_TRUE(made["-o"] == made["default"]);
    EXPECT_LT(made["default"].size(), made["--trim-only"].size());
    EXPECT_LE(made["--best"].size(), made["default"].size());
    EXPECT_LT(made["--deep"].size() * 2, made["default"].size());
}
