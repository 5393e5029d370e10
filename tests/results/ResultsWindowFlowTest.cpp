// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "filelist/FileListModel.h"
#include "kernel/MainFormState.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Settings.h"
#include "results/ResultsForm.h"
#include "results/ResultsModel.h"
#include "results/ui/ReductionBinding.h"
#include "results/ui/ResultsWindow.h"
#include "tests/results/ReductionFixture.h"
#include "tests/support/FakeExcel.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TabOrder.h"
#include "tests/support/TempDir.h"
#include "widgets/MainWindowControls.h"

namespace tess {
namespace {

// The results window's flow against a scripted spreadsheet application.
class ResultsWindowFlowTest : public test::ReductionFixture {
  protected:
    // Each workbook is 5000 bytes on disk, and the fake application holds one sheet for it under
    // its path, filled from row 1, column 1 to row 3, column 3; the run reduces through this fake.
    void addWorkbook(const QString& name) {
        const QString path = dir.write(name, QByteArray(5000, 'w'));
        test::FakeSheet sheet;
        sheet.fill(1, 1, 3, 3);
        excel.books[path.toStdString()].sheets = {std::make_shared<test::FakeSheet>(sheet)};
        files.append(path);
    }

    test::FakeExcel excel;
};

// Designer sizes are in twips, at 15 twips a pixel: 8040 x 4755 twips becomes 536 x 317 pixels.
QRect twipRect(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Builds the window over a bare form with no run bound to it, then checks its size, fonts,
// geometry, captions, tab order and columns against the design.
TEST(ResultsWindowLayout, EveryControlAsDesigned) {
    test::ScriptedDialogs dialogs;
    MainFormState form1;
    FileListModel inputs;
    ResultsForm logic(form1, inputs);
    ResultsWindow w(logic);
    w.load();
    w.show();

    EXPECT_EQ(w.size(), QSize(536, 317));  // 8040 x 4755 twips
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.font().family(), "Arial");
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 9);
    EXPECT_TRUE(w.font().bold());

    auto* frame = w.text1()->parentWidget();
    ASSERT_NE(qobject_cast<QGroupBox*>(frame), nullptr);
    EXPECT_EQ(qobject_cast<QGroupBox*>(frame)->title(), "Save Files(s) To This Folder");
    EXPECT_EQ(frame->geometry(), twipRect(120, 3300, 7800, 810));
    EXPECT_EQ(w.listView1()->geometry(), twipRect(120, 120, 7800, 3135));
    EXPECT_EQ(w.text1()->geometry(), twipRect(240, 300, 6540, 345));
    EXPECT_EQ(w.pushButton7()->parentWidget(), frame);
    const struct {
        QPushButton* button;
        const char* caption;
        QRect place;
    } buttons[] = {
        {w.pushButton7(), "...", twipRect(6960, 300, 600, 345)},
        {w.pushButton8(), "< Back", twipRect(120, 4230, 3720, 405)},
        {w.pushButton6(), "Save Results", twipRect(3960, 4230, 3960, 405)},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->geometry(), b.place) << b.caption;
        EXPECT_EQ(b.button->font().family(), "Arial") << b.caption;
        EXPECT_DOUBLE_EQ(b.button->font().pointSizeF(), 11.25) << b.caption;
        EXPECT_TRUE(b.button->font().bold()) << b.caption;
    }
    const QList<QWidget*> order{w.listView1(), w.text1(), w.pushButton7(), w.pushButton8(),
                                w.pushButton6()};
    // tabOrder follows focus onward from the first widget; it must visit the five controls in this
    // order.
    EXPECT_EQ(tess::test::tabOrder(order), order);

    // Columns as designed, the last one not stretched over the rest of the list.
    const auto* header = w.listView1()->header();
    ASSERT_EQ(header->count(), 3);
    const QStringList titles{"Preview", "Size Before", "Size After"};
    const int widths[] = {330, 80, 80};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.listView1()->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
        EXPECT_EQ(header->sectionSize(i), widths[i]) << titles[i].toStdString();
    }
    // A long path keeps its file name; the whole path is its tip.
    EXPECT_EQ(w.listView1()->textElideMode(), Qt::ElideMiddle);
    // The path is well over 90 characters, yet the tip must still hold all of it.
    logic.addRow("/data/" + QString(80, 'x') + "/budget.xlsx");
    EXPECT_EQ(w.listView1()->model()->data(w.listView1()->model()->index(0, 0), Qt::ToolTipRole),
              "/data/" + QString(80, 'x') + "/budget.xlsx");
}

TEST_F(ResultsWindowFlowTest, StartReducingShowsTheResultsAndBackReturns) {
    addWorkbook("a.xlsx");
    addWorkbook("b.xlsx");
    // The results window is built on the first "Start Reducing", not with the binding.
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
    // The size before of 5000 bytes shows as "5 KB"; the reduced copy's size after is small enough
    // to show in bytes.
    EXPECT_EQ(rows->data(rows->index(1, 1)).toString(), "5 KB");
    EXPECT_EQ(rows->data(rows->index(1, 2)).toString(), "190 Bytes");
    const QStringList firstRun = form2->logic().mColFiles();

    // Back deletes the temporary copies but keeps the rows in the model until the next run.
    form2->pushButton8()->click();  // "< Back"
    EXPECT_FALSE(QFile::exists(firstRun[0]));
    EXPECT_TRUE(form1.isVisible());
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(rows->rowCount(), 2);  // kept until the next run

    files.removeAt(1);
    // A second run reuses the same window and replaces its rows and temporary copies: one input
    // now, with a new copy rather than the old one.
    controls.pushButton2->click();
    EXPECT_EQ(binding->resultsWindow(), form2);
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->columnCount(), 3);
    EXPECT_EQ(form2->logic().mColFiles().size(), 1);
    EXPECT_NE(form2->logic().mColFiles()[0], firstRun[1]);

    const QString temp = form2->logic().mColFiles()[0];
    std::vector<int> exits;
    // The exit hook records the code instead of ending the test process, and is cleared right
    // after the close.
    setImmediateExit([&](int code) { exits.push_back(code); });
    // Closing the results window deletes its copy and ends the program with code 0, without a
    // message.
    form2->close();
    setImmediateExit(nullptr);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(exits, std::vector<int>{0});  // the program ends
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace tess
