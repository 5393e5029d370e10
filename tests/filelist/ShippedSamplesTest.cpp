// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QProcess>

#include "filelist/FileListHandlers.h"
#include "filelist/FileListModel.h"
#include "kernel/FileSystem.h"
#include "kernel/MainFormState.h"
#include "tests/filelist/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"

// The samples must show a real reduction on a fresh install: every one is a
// workbook an independent reader opens, with formatting reaching far beyond
// its last cell that holds content.
TEST(ShippedSamples, AreListedFromBesideTheProgramAndAreBloatedWorkbooks) {
    tess::test::ScriptedDialogs dialogs;
    QObject window;
    tess::FileListModel list;
    tess::MainFormState form;
    tess::FileListHandlers handlers(list, form, &window);
    tess::setProgramFolder(QStringLiteral(TESS_PROGRAM_DIR));
    handlers.PushButton7_Click();
    tess::setProgramFolder(QString());
    ASSERT_GE(list.count(), 3);

    const char* check = R"(
import sys, openpyxl
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    for ws in wb:
        last_row = last_col = 1
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    last_row, last_col = max(last_row, c.row), max(last_col, c.column)
        assert ws.max_row * ws.max_column >= 10 * last_row * last_col, (path, ws.title)
print("bloated")
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(check)} + list.paths());
    ASSERT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "bloated")
        << python.readAllStandardError().toStdString();
}
