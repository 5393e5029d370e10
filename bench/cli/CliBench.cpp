// SPDX-License-Identifier: Apache-2.0
// Throughput of tessaline-cli over a folder of bloated workbooks, at one and
// at two workbooks at a time: workbooks per second and bytes saved.
//
//   cli_bench [COPIES]   (default 10 copies of every bloated corpus workbook)
//
// Build it with a release build for figures worth quoting.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

// Folder set at build time that holds MANIFEST.tsv and the workbooks it lists; both the manifest
// and every copied workbook are looked up under it.
const QString kCorpus = QStringLiteral(TESS_CORPUS_DIR);

// Corpus workbooks marked bloated, in the formats the engine writes.
QStringList bloatedWorkbooks() {
    QFile manifest(kCorpus + QStringLiteral("/MANIFEST.tsv"));
    QStringList names;
    // An unreadable manifest gives an empty list, which main reports on standard error before
    // exiting with status 2.
    if (!manifest.open(QIODevice::ReadOnly)) {
        return names;
    }
    QTextStream in(&manifest);
    // The first line holds the column names and is dropped before any row is checked.
    in.readLine();  // header
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u'\t');
        // Column 0 is the file name, column 6 its format and column 9 the bloated flag; a row with
        // fewer than ten tab-separated fields is skipped rather than indexed out of range.
        if (f.size() > 9 && f[9] == QStringLiteral("yes") &&
            (f[6] == QStringLiteral("xlsx") || f[6] == QStringLiteral("xlsm"))) {
            names << f[0];
        }
    }
    return names;
}

// Totals parsed from one run of the command-line tool.
struct Figures {
    int reduced = 0;
    int failed = 0;
    qint64 bytesBefore = 0;
    qint64 bytesAfter = 0;
    double seconds = 0;
};

Figures runCli(const QString& folder, const QString& out, int jobs) {
    QProcess cli;
    QElapsedTimer timer;
    // The timer starts before the process is launched, so process start-up and exit count toward
    // the measured seconds.
    timer.start();
    cli.start(QStringLiteral(TESS_PROGRAM_DIR "/tessaline-cli"),
              {QStringLiteral("--json"), QStringLiteral("-j"), QString::number(jobs),
               QStringLiteral("-o"), out, folder});
    // A timeout of -1 waits for the tool to finish however long it takes.
    cli.waitForFinished(-1);
    Figures f;
    f.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // Each output line is parsed as JSON on its own; blank lines and lines that are not an object
    // give an empty object and are skipped.
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty()) {
            continue;
        }
        // Only lines with status "reduced" add their byte counts; any other status counts as a
        // failure.
        if (o[QStringLiteral("status")].toString() == QStringLiteral("reduced")) {
            ++f.reduced;
            f.bytesBefore += o[QStringLiteral("bytes_before")].toInteger();
            f.bytesAfter += o[QStringLiteral("bytes_after")].toInteger();
        } else {
            ++f.failed;
        }
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // toInt yields 0 for a non-numeric argument, which copies nothing into the input folder.
    const int copies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QTemporaryDir work;
    const QString in = work.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    const QStringList names = bloatedWorkbooks();
    if (names.isEmpty()) {
        std::fprintf(stderr,
                     "No bloated workbooks listed in %s/MANIFEST.tsv: nothing to measure.\n",
                     qPrintable(kCorpus));
        return 2;
    }
    for (int c = 0; c < copies; ++c) {
        for (const QString& name : names) {
            // Each copy is prefixed with its copy index, such as "3-Book.xlsx", so the copies of
            // one workbook do not overwrite each other in the shared folder.
            QFile::copy(kCorpus + u'/' + name, in + QStringLiteral("/%1-%2").arg(c).arg(name));
        }
    }
    std::printf("%lld workbooks (%lld bloated corpus workbooks x %d)\n",
                static_cast<long long>(names.size()) * copies, static_cast<long long>(names.size()),
                copies);
    for (int jobs : {1, 2}) {
        // Each jobs setting writes to its own folder, out1 or out2, so the second run starts from
        // an empty output folder.
        const QString out = work.filePath(QStringLiteral("out%1").arg(jobs));
        QDir().mkpath(out);
        const Figures f = runCli(in, out, jobs);
        // The rate counts reduced and failed workbooks alike; the percentage is 0 when nothing was
        // reduced, and otherwise, say 1000 bytes before and 600 after, prints 400 saved (40.0%).
        std::printf(
            "-j %d: %d reduced, %d failed in %.2f s: %.1f workbooks/s; %lld of %lld bytes "
            "saved (%.1f%%)\n",
            jobs, f.reduced, f.failed, f.seconds, (f.reduced + f.failed) / f.seconds,
            static_cast<long long>(f.bytesBefore - f.bytesAfter),
            static_cast<long long>(f.bytesBefore),
            f.bytesBefore ? 100.0 * static_cast<double>(f.bytesBefore - f.bytesAfter) /
                                static_cast<double>(f.bytesBefore)
                          : 0.0);
    }
    return 0;
}
