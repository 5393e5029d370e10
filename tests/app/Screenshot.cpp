// SPDX-License-Identifier: Apache-2.0
// Draws the main window, the results window and the splash to PNG files for a
// look by eye:
//   tessaline-screenshot OUTPUT_FOLDER [PROGRAM_FOLDER]
// The program folder decides which cursor, skin and splash picture are used.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <functional>

#include "app/ui/MainWindow.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/SplashWindow.h"
#include "filelist/FileListHandlers.h"
#include "kernel/FileSystem.h"
#include "results/ResultsForm.h"
#include "results/ui/ResultsWindow.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// The screen around a window, so what the window manager draws (the title
// bar) is in the picture too.
void saveScreenAround(QWidget* w, const QString& file) {
    const QRect r = w->frameGeometry().adjusted(-6, -6, 6, 6);
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
}

// Acts on the next modal box once it is up and framed; gives up after a while.
void whenModal(std::function<void(QWidget*)> act, int tries = 20) {
    QTimer::singleShot(300, [act, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (w) {
            act(w);
        } else if (tries > 0) {
            whenModal(act, tries - 1);
        }
    });
}

void pressButton(QWidget* box, QDialogButtonBox::StandardButton which) {
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (buttons && buttons->button(which)) {
        buttons->button(which)->click();
    } else {
        box->close();
    }
}

// A folder opener that gives up after five seconds, as the desktop's does
// here when no file manager is installed.
QString slowFailingOpener(const QDir& scratch) {
    const QString path = scratch.filePath(QStringLiteral("slow-failing-opener"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nsleep 5\nexit 4\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs the event loop until `done` says so (or `ms` have gone).
void runUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// The tip of a results row as the pointer resting on its "Size After" shows
// it, with the window around it.
void shootRowTip(tess::ResultsWindow& form2, int row, const QString& file) {
    // Settled first: the window's activation would close a tip shown earlier.
    form2.activateWindow();
    runUntil([] { return false; }, 600);
    QTreeView* list = form2.listView1();
    const QModelIndex cell = list->model()->index(row, 2);
    const QPoint at = list->viewport()->mapToGlobal(list->visualRect(cell).center());
    QToolTip::showText(at, list->model()->data(cell, Qt::ToolTipRole).toString(), list->viewport());
    runUntil([] { return false; }, 300);
    const QRect r = form2.frameGeometry().adjusted(-420, -6, 300, 80);
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
    QToolTip::hideText();
}

// Real boxes and the open dialog, framed by the window manager when one runs.
void shootDialogs(tess::MainWindow& form1, const QDir& out) {
    QTemporaryDir scratch;
    tess::QtDialogs real(slowFailingOpener(QDir(scratch.path())));
    tess::Dialogs* scripted = tess::setDialogs(&real);
    whenModal([&](QWidget* box) {
        saveScreenAround(box, out.filePath(QStringLiteral("message-done.png")));
        pressButton(box, QDialogButtonBox::Ok);
    });
    tess::showMessage(QStringLiteral("Done."));

    tess::FileListHandlers handlers(form1.fileList(), form1.state(), &form1);
    bool samplesShot = false;
    whenModal([&](QWidget* question) { pressButton(question, QDialogButtonBox::Yes); });
    handlers.PushButton7_Click();
    // The opener's verdict comes seconds after the click has returned.
    whenModal(
        [&](QWidget* box) {
            saveScreenAround(box, out.filePath(QStringLiteral("samples-not-opened.png")));
            pressButton(box, QDialogButtonBox::Ok);
            samplesShot = true;
        },
        40);
    runUntil([&] { return samplesShot; });

    whenModal([&](QWidget* dialog) {
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(QStringLiteral("typed by hand, not there yet.xlsx"));
        }
        whenModal([&](QWidget* typed) {
            saveScreenAround(typed, out.filePath(QStringLiteral("open-dialog-typed.png")));
            pressButton(typed, QDialogButtonBox::Cancel);
        });
    });
    handlers.PushButton1_Click();
    tess::setDialogs(scripted);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: tessaline-screenshot OUTPUT_FOLDER [PROGRAM_FOLDER]");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (argc > 2) {
        tess::setProgramFolder(QString::fromLocal8Bit(argv[2]));
    }
    tess::test::ScriptedDialogs dialogs;  // the start-up check's box is not drawn
    tess::MainWindow form1;
    form1.setWebsiteDraw([] { return 1; });
    form1.setSplashPause(0);
    form1.load();
    form1.fileList().append(QStringLiteral("/home/user/Documents/Budget 2013.xls"));
    form1.fileList().append(QStringLiteral("/home/user/Documents/Sales by region.xlsx"));
    // Too long for the list and the bar: the middle gives way to the name.
    const QString longPath = QStringLiteral(
        "/home/user/Documents/Quarterly reports/2013/Regional offices/Northern region/"
        "Budget 2013 final.xls");
    form1.fileList().append(longPath);
    form1.state().progressBar1.setValue(100.0 / 3);
    form1.state().progressBar1.setText(longPath);
    form1.show();
    QApplication::processEvents();
    form1.grab().save(out.filePath(QStringLiteral("main-window.png")));
    form1.state().setRunInProgress(true);
    QApplication::processEvents();
    form1.grab().save(out.filePath(QStringLiteral("main-window-running.png")));
    form1.state().setRunInProgress(false);
    if (qEnvironmentVariableIsSet("TESS_SHOOT_DIALOGS")) {
        shootDialogs(form1, out);
    }
    tess::ResultsForm logic(form1.state(), form1.fileList());
    tess::ResultsWindow form2(logic);
    form2.load();
    const QStringList sizes[] = {{"18 KB", "9 KB"}, {"2 MB", "64 KB"}, {"5 MB", "1 MB"}};
    for (qsizetype i = 0; i < form1.fileList().count(); ++i) {
        const qsizetype row = logic.addRow(form1.fileList().paths().at(i));
        logic.setSizeBefore(row, sizes[i % 3][0]);
        logic.setSizeAfter(row, sizes[i % 3][1]);
    }
    // A workbook that could not be read, and one with a protected sheet.
    const qsizetype broken = logic.addRow(QStringLiteral("/home/user/Documents/broken.xlsx"));
    logic.setSizeBefore(broken, QStringLiteral("1 KB"));
    logic.setFailed(broken, QStringLiteral("Cannot open /home/user/Documents/broken.xlsx: not a "
                                           "workbook (no workbook format starts this way)"));
    const qsizetype locked = logic.addRow(QStringLiteral("/home/user/Documents/Locked.xlsx"));
    logic.setSizeBefore(locked, QStringLiteral("40 KB"));
    logic.setSizeAfter(locked, QStringLiteral("39 KB"));
    logic.setSheetsKept(locked, {QStringLiteral("Sheet \"Locked\" was left as it was: the "
                                                "worksheet is protected against deleting rows")});
    form2.show();
    QApplication::processEvents();
    form2.grab().save(out.filePath(QStringLiteral("results-window.png")));
    if (qEnvironmentVariableIsSet("TESS_SHOOT_DIALOGS")) {
        shootRowTip(form2, static_cast<int>(broken - 1),
                    out.filePath(QStringLiteral("results-failed-tip.png")));
        shootRowTip(form2, static_cast<int>(locked - 1),
                    out.filePath(QStringLiteral("results-kept-tip.png")));
    }
    if (form1.splash() && form1.splash()->prepare()) {
        form1.splash()->show();
        QApplication::processEvents();
        form1.splash()->grab().save(out.filePath(QStringLiteral("splash.png")));
    }
    for (const QString& text : dialogs.messageTexts()) {
        qInfo("message shown: %s", qPrintable(text));
    }
    return 0;
}
