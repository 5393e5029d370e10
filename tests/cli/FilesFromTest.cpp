// SPDX-License-Identifier: Apache-2.0
// Workbooks taken from a list as it is read: the options, the list reader,
// the planning against what came before, and the runner's order and window.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <mutex>
#include <thread>

#include "cli/BatchRunner.h"
#include "cli/CliOptions.h"
#include "cli/NameList.h"
#include "cli/StreamPlan.h"
#include "kernel/Failure.h"
#include "kernel/NativeName.h"
#include "tests/support/TempDir.h"

namespace tess::cli {
namespace {

QStringList readAll(const QString& list, bool nul) {
    NameList names(list, nul);
    QStringList all;
    while (const auto name = names.next()) {
        all << *name;
    }
    return all;
}

// A source of numbered workbooks that counts how many were taken.
class CountingSource : public WorkbookSource {
  public:
    explicit CountingSource(std::size_t count) : count_(count) {}
    std::optional<PlannedWorkbook> next() override {
        if (taken >= count_) {
            return std::nullopt;
        }
        PlannedWorkbook item;
        item.input = QString::number(taken++);
        return item;
    }
    std::atomic<std::size_t> taken{0};

  private:
    std::size_t count_;
};

}  // namespace

TEST(CliOptions, TakesAListOfPathsInsteadOfArgumentsAndAnswersVersion) {
    const auto o = parseOptions({"--files-from", "-", "-0", "--json"}, 2);
    EXPECT_EQ(o.filesFrom, "-");
    EXPECT_TRUE(o.nulSeparated && o.json && o.paths.isEmpty());
    EXPECT_TRUE(parseOptions({"--version"}, 1).version);
    for (const QStringList& bad :
         {QStringList{"-0", "a.xlsx"}, QStringList{"--files-from", "l", "a.xlsx"},
          QStringList{"--files-from"}, QStringList{"--files-from", ""},
          QStringList{"--files-from", "a", "--files-from", "b"}}) {
        EXPECT_THROW(parseOptions(bad, 1), UsageError) << bad.join(' ').toStdString();
    }
}

TEST(NameList, ReadsNamesEndingInNewlinesOrNulBytesWhateverTheyHold) {
    test::TempDir dir;
    const QString lines = dir.write("lines", "a book.xlsx\n\n/x/y.xls\nno end.xlsb");
    EXPECT_EQ(readAll(lines, false), (QStringList{"a book.xlsx", "/x/y.xls", "no end.xlsb"}));
    const QString nul = dir.write("nul", QByteArray("two\nlines.xlsx\0\0 spaced .xls\0", 29));
    EXPECT_EQ(readAll(nul, true), (QStringList{"two\nlines.xlsx", " spaced .xls"}));
    EXPECT_TRUE(readAll(dir.write("empty"), true).isEmpty());

    // A list written on Windows: CR LF ends a line, and a line of CR LF alone
    // is empty. With -0 a CR is part of the name as any byte is.
    const QString crlf = dir.write("crlf", "a book.xlsx\r\n\r\n/x/y.xls\r\nin\rside.xls\n");
    EXPECT_EQ(readAll(crlf, false), (QStringList{"a book.xlsx", "/x/y.xls", "in\rside.xls"}));
    const QString crNul = dir.write("crnul", QByteArray("a.xlsx\r\0", 8));
    EXPECT_EQ(readAll(crNul, true), (QStringList{"a.xlsx\r"}));

    // Names are bytes: one that is not UTF-8 comes back byte for byte.
    const QByteArray latin1("caf\xE9.xlsx\0caf\xE8.xlsx", 19);
    const QStringList bytewise = readAll(dir.write("latin1", latin1), true);
    ASSERT_EQ(bytewise.size(), 2);
    EXPECT_EQ(nativeName(bytewise[0]), QByteArray("caf\xE9.xlsx"));
    EXPECT_EQ(nativeName(bytewise[1]), QByteArray("caf\xE8.xlsx"));

    // Names across the reader's chunks come out whole, and so does a CR LF
    // split between two chunks.
    QByteArray many;
    QStringList expected;
    for (int i = 0; i < 5000; ++i) {
        expected << QStringLiteral("folder %1/workbook number %1.xlsx").arg(i);
        many += expected.back().toUtf8() + '\0';
    }
    EXPECT_EQ(readAll(dir.write("many", many), true), expected);
    QByteArray split(64 * 1024 - 1, 'n');
    split += "\r\nb.xls\r\n";
    EXPECT_EQ(readAll(dir.write("split", split), false),
              (QStringList{QString(64 * 1024 - 1, u'n'), "b.xls"}));
}

TEST(NameList, RefusesWhatNoListOfNamesHolds) {
    test::TempDir dir;
    // A NUL list read as lines: said, with the way out.
    const QString nul = dir.write("nul", QByteArray("a.xlsx\0b.xlsx\0", 14));
    NameList asLines(nul, false);
    try {
        asLines.next();
        FAIL() << "read a NUL byte as part of a name";
    } catch (const Failure& e) {
        EXPECT_TRUE(e.description().contains("-0")) << e.description().toStdString();
    }
    // A workbook given by mistake is not read whole into one name.
    NameList binary(dir.write("book", QByteArray(200 * 1024, 'x')), true);
    EXPECT_THROW(binary.next(), Failure);
    EXPECT_THROW(NameList(dir.file("missing"), false), Failure);
}

TEST(OutputPlanner, RefusesWhatWouldOverwriteAsTheWholePlanDoes) {
    test::TempDir dir;
    const QString a1 = dir.write("x/a.xlsx");
    const QString a2 = dir.write("y/a.xlsx");
    const QString b = dir.write("x/b.xlsx");
    const QString br = dir.write("x/b-reduced.xlsx");

    OutputPlanner together(dir.file("out"));
    EXPECT_TRUE(together.plan(a1).error.isEmpty());
    EXPECT_TRUE(together.plan(a2).error.contains("already writes it"));
    EXPECT_TRUE(together.plan(a1).error.contains("already writes it"));  // listed twice

    OutputPlanner beside({});
    EXPECT_TRUE(beside.plan(a1).error.isEmpty());
    EXPECT_TRUE(beside.plan(a2).error.isEmpty());
    // The copy a1 is writing comes later in the list: not read (named by
    // another spelling, and not made yet when a1 was planned).
    EXPECT_TRUE(beside.plan(dir.file("x/./a-reduced.xlsx")).error.contains("writes it as its"));
    // Named before the workbook whose copy it is: that copy is refused.
    EXPECT_TRUE(beside.plan(br).error.isEmpty());
    EXPECT_TRUE(beside.plan(b).error.contains("one of the inputs"));
    EXPECT_TRUE(beside.plan("/dev/stdin").error.contains("-o"));
}

TEST(BatchRunner, StreamReportsInOrderAndTakesNoMoreThanTheWindowAhead) {
    constexpr std::size_t kWindow = 8;
    CountingSource source(200);
    StreamSettings settings;
    settings.jobs = 3;
    settings.window = kWindow;
    std::size_t takenWhileFirstWaited = 0;
    settings.work = [&](const PlannedWorkbook& p) {
        if (p.input == "0") {
            // The others run on until the window is full, and no further.
            while (source.taken < kWindow) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            takenWhileFirstWaited = source.taken;
        } else if (p.input.toInt() % 7 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Outcome{p.input, {}, 0, 0, p.input.toInt() % 5 != 0, {}};
    };
    std::atomic<bool> cancel{false};
    QStringList reported;
    std::size_t lastTotal = 0;
    runStream(
        source, settings, cancel, [&](const Outcome& o) { reported << o.input; },
        [&](std::size_t, std::size_t total) { lastTotal = total; });

    EXPECT_EQ(takenWhileFirstWaited, kWindow);
    ASSERT_EQ(reported.size(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(reported[i], QString::number(i));
    }
    EXPECT_EQ(lastTotal, 200u);
}

TEST(BatchRunner, StreamStopsItsWorkersWhenTheReportFails) {
    CountingSource source(1000);
    StreamSettings settings;
    settings.jobs = 2;
    settings.window = 4;
    settings.work = [](const PlannedWorkbook& p) { return Outcome{p.input, {}, 0, 0, true, {}}; };
    std::atomic<bool> cancel{false};
    EXPECT_THROW(runStream(
                     source, settings, cancel,
                     [](const Outcome& o) {
                         if (o.input == "3") {
                             throw Failure(errors::Kind::WriteFailed,
                                           QStringLiteral("standard output is gone"));
                         }
                     },
                     [](std::size_t, std::size_t) {}),
                 Failure);
    EXPECT_LT(source.taken, 20u);
}

}  // namespace tess::cli
