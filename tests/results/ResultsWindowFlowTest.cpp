#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "app/ui/MainWindowControls.h"
#include "filelist/FileListModel.h"
#include "kernel/MainFormState.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Settings.h"
#include "results/ui/ReductionBinding.h"
#include "results/ui/ResultsWindow.h"
#include "tests/reduce/FakeExcel.h"
#include "tests/results/ReductionFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

// The results window's flow against a scripted spreadsheet application.
class ResultsWindowFlowTest : public test::ReductionFixture {
  protected:
    void addWorkbook(const QString& name) {
        const QString path = dir.write(name, QByteArray(5000, 'w'));
        test::FakeSheet sheet;
        sheet.fill(1, 1, 3, 3);
        excel.books[path.toStdString()].sheets = {std::make_shared<test::FakeSheet>(sheet)};
        files.append(path);
    }

    test::FakeExcel excel;
};

TEST_F(ResultsWindowFlowTest, StartReducingShowsTheResultsAndBackReturns) {
    addWorkbook("a.xlsx");
    addWorkbook("b.xlsx");
    EXPECT_EQ(binding->resultsWindow(), nullptr);  // made on first use only

    controls.pushButton2->click();
    ResultsWindow* form2 = binding->resultsWindow();
    ASSERT_NE(form2, nullptr);
    EXPECT_TRUE(form2->isVisible());
    EXPECT_FALSE(form1.isVisible());
    EXPECT_EQ(form2->windowTitle(), "Tessaline");
    EXPECT_FALSE(form2->text1()->text().isEmpty());
    const auto* rows = form2->listView1()->model();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->data(rows->index(1, 0)).toString(), files.text(2));
    EXPECT_EQ(rows->data(rows->index(1, 1)).toString(), "5 KB");
    EXPECT_EQ(rows->data(rows->index(1, 2)).toString(), "190 Bytes");
    const QStringList firstRun = form2->logic().mColFiles();

    form2->pushButton8()->click();  // "< Back"
    EXPECT_FALSE(QFile::exists(firstRun[0]));
    EXPECT_TRUE(form1.isVisible());
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(rows->rowCount(), 2);  // kept until the next run

    files.removeAt(1);
    controls.pushButton2->click();
    EXPECT_EQ(binding->resultsWindow(), form2);
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->columnCount(), 3);
    EXPECT_EQ(form2->logic().mColFiles().size(), 1);
    EXPECT_NE(form2->logic().mColFiles()[0], firstRun[1]);

    const QString temp = form2->logic().mColFiles()[0];
    std::vector<int> exits;
    setImmediateExit([&](int code) { exits.push_back(code); });
    form2->close();
    setImmediateExit(nullptr);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(exits, std::vector<int>{0});  // the program ends
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace tess
