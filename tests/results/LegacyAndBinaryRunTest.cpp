// SPDX-License-Identifier: Apache-2.0
// "Start Reducing" and "Save Results" on legacy .xls, a legacy template and a
// binary .xlsb workbook: the window's run treats them exactly as .xlsx.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "automation/Registry.h"
#include "engine/Engine.h"
#include "files/FileSize.h"
#include "results/ui/ResultsWindow.h"
#include "tests/results/ReductionFixture.h"
#include "tests/support/DataFile.h"

namespace tess {
namespace {

// Runs an inline script with the system python3, passing args as sys.argv[1:], and returns only
// what it printed to standard output; standard error and the exit code are dropped, so a failed
// script reaches the caller as empty or partial text.
QString python(const QString& script, const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-c"), script} + args);
    // Waits at most 60 seconds; whatever was printed by then is returned.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A legacy workbook with content in A1:C3 and formatting down to row 500.
void writeBloatedXls(const QString& path) {
    // Writes r*10+c into the first three rows and columns and a yellow fill into column F of rows
    // 4 to 500, so the file carries formatting far beyond its content for the run to trim.
    python(QStringLiteral("import sys, xlwt\n"
                          "wb = xlwt.Workbook(); ws = wb.add_sheet('Data')\n"
                          "style = xlwt.easyxf('pattern: pattern solid, fore_colour yellow')\n"
                          "for r in range(3):\n"
                          "    for c in range(3): ws.write(r, c, r * 10 + c)\n"
                          "for r in range(3, 500): ws.write(r, 5, None, style)\n"
                          "wb.save(sys.argv[1])\n"),
           {path});
}

// Every sheet's extent and cells as xlrd reads them.
QString readXls(const QString& path) {
    // Prints one line per sheet: name, row count, column count and the values of at most the first
    // three rows; callers compare the whole line or take its second space-separated field, the row
    // count.
    return python(QStringLiteral("import sys, xlrd\n"
                                 "wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                                 "for s in wb.sheets():\n"
                                 "    print(s.name, s.nrows, s.ncols, [s.row_values(r) for r in "
                                 "range(min(s.nrows, 3))])\n"),
                  {path});
}

// Registers the engine as the Excel application for each test and unregisters everything on
// teardown, so the run drives the real engine rather than a scripted one.
class LegacyAndBinaryRunTest : public test::ReductionFixture {
  protected:
    LegacyAndBinaryRunTest() { engine::registerAsExcelApplication(); }
    ~LegacyAndBinaryRunTest() override { automation::unregisterAll(); }

    // Copies a bundled data file into the temporary folder's "in" subfolder under the same name
    // and returns the copy's path, so the run works on the copy.
    QString copyOf(const QString& dataFile) {
        return QString::fromStdString(tess::test::copyDataFile(
            dataFile.toStdString(), dir.file("in/" + dataFile).toStdString()));
    }
};

TEST_F(LegacyAndBinaryRunTest, ReducesAndSavesEachInItsOwnFormat) {
    dir.mkdir("in");
    const QString bloated = dir.file("in/bloated.xls");
    writeBloatedXls(bloated);
    ASSERT_TRUE(QFile::exists(bloated)) << "python3-xlwt is missing";
    const QString template_ = copyOf("poi-49751.xlt");
    const QString binary = copyOf("sheetjs-merge_cells.xlsb");
    // Rows 1 to 3 of the results follow this order: .xls, .xlt, .xlsb.
    files.appendAll({bloated, template_, binary});

    // The fixture set the run's pause to zero, so the click returns once all three workbooks are
    // processed.
    controls.pushButton2->click();

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
    ResultsWindow* results = binding->resultsWindow();
    ASSERT_NE(results, nullptr);
    for (int row = 1; row <= 3; ++row) {
        // A non-empty size after marks the row as reduced rather than failed.
        EXPECT_FALSE(results->logic().rows().at(row).sizeAfter.isEmpty()) << row;
    }
    // mColFiles()[0] is the temporary reduced copy of bloated.xls.
    EXPECT_LT(ReadFileSize(results->logic().mColFiles()[0]), ReadFileSize(bloated));

    // mkdir returns the new folder's path, which becomes the output folder.
    results->text1()->setText(dir.mkdir("out"));
    results->pushButton6()->click();
    const QString reduced = dir.file("out/bloated-reduced.xls");
    ASSERT_TRUE(QFile::exists(reduced));
    EXPECT_TRUE(QFile::exists(dir.file("out/poi-49751-reduced.xlt")));
    EXPECT_TRUE(QFile::exists(dir.file("out/sheetjs-merge_cells-reduced.xlsb")));
    // xlrd sees 3 rows by 3 columns: the formatted empty rows are gone, while the values 0 to 22
    // remain, read back as floats.
    EXPECT_EQ(readXls(reduced).trimmed(),
              "Data 3 3 [[0.0, 1.0, 2.0], [10.0, 11.0, 12.0], [20.0, 21.0, 22.0]]");
    // Field 1 of the line is the row count.
    EXPECT_EQ(readXls(bloated).section(' ', 1, 1), "500");  // the input is untouched
}

}  // namespace
}  // namespace tess
