// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "filelist/FileListModel.h"
#include "filelist/ui/FileListBinding.h"
#include "filelist/ui/FileListView.h"
#include "kernel/MainFormState.h"
#include "tests/filelist/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "widgets/MainWindowControls.h"

using tess::test::ScriptedDialogs;

namespace {

// Form1's list and buttons, wired as the main window wires them.
struct Form {
    QWidget window;
    tess::MainFormState state;
    tess::FileListModel list;
    tess::FileListView* view = new tess::FileListView(&window);
    QPushButton* add = new QPushButton(&window);
    QPushButton* addFolder = new QPushButton(&window);
    QPushButton* clear = new QPushButton(&window);
    QPushButton* samples = new QPushButton(&window);

    Form() {
        view->setModel(&list);
        view->resize(400, 300);
        tess::MainWindowControls c;
        c.window = &window;
        c.state = &state;
        c.fileList = &list;
        c.listView1 = view;
        c.pushButton1 = add;
        c.pushButton4 = addFolder;
        c.pushButton6 = clear;
        c.pushButton7 = samples;
        tess::bindFileList(c);
        window.show();
    }
};

QMimeData* withUrls(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Sends a drag over the list and then, if it was accepted, the drop.
bool dragAndDrop(tess::FileListView* view, QMimeData* data) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    if (move.isAccepted()) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        QCoreApplication::processEvents();
    }
    delete data;
    return enter.isAccepted() && move.isAccepted();
}

}  // namespace

TEST(FileListView, AcceptsOnlyDragsOfLocalFiles) {
    ScriptedDialogs dialogs;
    Form f;
    auto* text = new QMimeData;
    text->setText(QStringLiteral("/tmp/a.xlsx"));
    EXPECT_FALSE(dragAndDrop(f.view, text));
    auto* image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(dragAndDrop(f.view, image));
    EXPECT_FALSE(dragAndDrop(
        f.view, withUrls({QUrl::fromLocalFile("/x/a.xls"), QUrl("https://example.com/b.xls")})));
    EXPECT_TRUE(f.list.paths().isEmpty());

    tess::test::TempDir t;
    const QString a = t.write(QStringLiteral("a.xlsx"));
    const QString b = t.write(QStringLiteral("folder/b.xls"));
    EXPECT_TRUE(dragAndDrop(
        f.view, withUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(t.file("folder"))})));
    EXPECT_EQ(f.list.paths(), (QStringList{a, b}));
}

TEST(FileListView, DeleteAndDoubleClickRemoveTheSelectedEntryOnly) {
    ScriptedDialogs dialogs;
    Form f;
    f.view->setFocus();
    QTest::keyClick(f.view, Qt::Key_Delete);
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(f.list.count(), 0);

    f.list.appendAll({"/a.xls", "/b.xls", "/c.xls"});
    QTest::keyClick(f.view, Qt::Key_Delete);  // nothing selected yet
    EXPECT_EQ(f.list.count(), 3);

    f.view->setCurrentIndex(f.list.index(1));
    QTest::keyClick(f.view, Qt::Key_Backspace);
    QTest::keyClick(f.view, Qt::Key_Period);  // shares its Qt code with Delete's 46
    QTest::keyClick(f.view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(f.list.paths(), (QStringList{"/a.xls", "/c.xls"}));

    const QRect second = f.view->visualRect(f.list.index(1));
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(f.list.paths(), QStringList{"/a.xls"});

    // A click on empty space takes the selection away: the focused row stays
    // where it was but is no longer what Delete or a double-click removes.
    f.list.appendAll({"/b.xls"});
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {},
                      f.view->visualRect(f.list.index(0)).center());
    const QPoint empty(20, f.view->viewport()->height() - 5);
    ASSERT_FALSE(f.view->indexAt(empty).isValid());
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(f.view->currentIndex().row(), 0);
    QTest::keyClick(f.view, Qt::Key_Delete);
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(f.list.paths(), (QStringList{"/a.xls", "/b.xls"}));
    // Long paths keep their file name; the whole path is the entry's tip.
    EXPECT_EQ(f.view->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(f.list.data(f.list.index(1), Qt::ToolTipRole).toString(), "/b.xls");

    f.clear->click();
    EXPECT_EQ(f.list.count(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The paths given to the program at start-up take the drop's way into the
// list: queued to the event loop, then the drop's rules and its messages.
TEST(FileListView, PathsGivenAtStartUpAreListedAsADropWouldBe) {
    ScriptedDialogs dialogs;
    Form f;
    tess::test::TempDir t;
    const QString book = t.write(QStringLiteral("a book.xlsx"));
    const QString inner = t.write(QStringLiteral("folder/sub/b.txt"));
    t.write(QStringLiteral("folder/~$b.xlsx"));
    const QString loop = t.file(QStringLiteral("loop"));
    ASSERT_EQ(symlink("loop", QFile::encodeName(loop).constData()), 0);

    f.view->dropPaths({book, t.file(QStringLiteral("folder/")), loop});
    EXPECT_TRUE(f.list.paths().isEmpty());  // not before the event loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(f.list.paths(), (QStringList{book, inner}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Cannot examine ") + loop));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("ListView1_OLEDragDrop")));

    // While a run reads the list, start-up paths are refused as a drop is.
    f.state.setRunInProgress(true);
    f.view->dropPaths({book});
    QCoreApplication::processEvents();
    EXPECT_EQ(f.list.count(), 2);
}
