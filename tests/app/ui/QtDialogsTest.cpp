// SPDX-License-Identifier: Apache-2.0
// How the Qt dialogs' results are put into the forms the program expects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/ui/QtDialogs.h"
#include "kernel/FileSystem.h"

TEST(QtDialogs, ChosenFilesJoinedWithNulAfterTheFolder) {
    EXPECT_EQ(tess::joinChosenFiles({}), QString());
    EXPECT_EQ(tess::joinChosenFiles({QStringLiteral("/data/a.xls")}),
              QStringLiteral("/data/a.xls"));
    const QChar nul(u'\0');
    EXPECT_EQ(
        tess::joinChosenFiles({QStringLiteral("/data/a.xls"), QStringLiteral("/data/b c.xls")}),
        QStringLiteral("/data") + nul + QStringLiteral("a.xls") + nul + QStringLiteral("b c.xls"));
    EXPECT_EQ(tess::joinChosenFiles({QStringLiteral("/a.xls"), QStringLiteral("/b.xls")}),
              QStringLiteral("/") + nul + QStringLiteral("a.xls") + nul + QStringLiteral("b.xls"));
}

// Qt's own dialog, several files allowed: a typed name of a file that does
// not exist comes back unchanged, as with the platform's dialog.
TEST(QtDialogs, ATypedNameIsTakenWhetherOrNotTheFileExists) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("typed by hand.xlsx"));
    // Whatever happens, no dialog is left waiting for a user.
    QTimer::singleShot(10000, [] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            open->close();
        }
    });
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr) << "not Qt's own dialog";
        name->setText(missing);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    tess::QtDialogs dialogs;
    tess::FileOpenRequest request;
    request.title = QStringLiteral("Add");
    request.filter = QStringLiteral("Excel Files (*.xl*)|*.xl*|");
    request.flags = 0x280201;
    EXPECT_EQ(dialogs.openFiles(request), missing);
}

// The Open button takes a typed name as Enter does, even one naming no file.
TEST(QtDialogs, TheOpenButtonTakesATypedNameOfAMissingFile) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("not there yet.xlsx"));
    QTimer::singleShot(10000, [] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            open->close();
        }
    });
    bool enabled = false;
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(name && buttons) << "not Qt's own dialog";
        name->setText(missing);
        // Qt weighs the name again when the folder's listing arrives.
        QTimer::singleShot(300, [=, &enabled] {
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            enabled = open->isEnabled();
            open->click();
        });
    });
    tess::QtDialogs dialogs;
    tess::FileOpenRequest request;
    request.title = QStringLiteral("Add");
    request.filter = QStringLiteral("Excel Files (*.xl*)|*.xl*|");
    request.flags = 0x280201;
    EXPECT_EQ(dialogs.openFiles(request), missing);
    EXPECT_TRUE(enabled);
}

TEST(QtDialogs, FoldersLoseTrailingSlashesButTheRootStays) {
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/data/out/")),
              QStringLiteral("/data/out"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QString()), QString());
}

TEST(QtDialogs, FilterPairsBecomeCaselessQtFilters) {
    EXPECT_EQ(tess::qtNameFilters(QStringLiteral("Excel Files (*.xl*)|*.xl*|")),
              QStringList{QStringLiteral("Excel Files (*.xl*) (*.[xX][lL]*)")});
    EXPECT_EQ(tess::qtNameFilters(QStringLiteral("Books|*.xls;*.ods|All|*.*")),
              (QStringList{QStringLiteral("Books (*.[xX][lL][sS] *.[oO][dD][sS])"),
                           QStringLiteral("All (*.*)")}));
}

TEST(QtDialogs, CarriageReturnsShowAsLineBreaks) {
    EXPECT_EQ(tess::displayLineBreaks(QStringLiteral("a\r\nb at line 1\r\rPlease")),
              QStringLiteral("a\nb at line 1\n\nPlease"));
}

namespace {
// Acts on the next modal box once it is open.
void whenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* box = QApplication::activeModalWidget();
        if (box) {
            act(box);
        } else {
            whenModal(act);
        }
    });
}
void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
}
}  // namespace

TEST(QtDialogs, MessageBoxShowsPlainTextAndMapsItsAnswers) {
    tess::QtDialogs dialogs;
    QString shown;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        shown = box->text();
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Tessaline"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialogs.message({QStringLiteral("<b>a.xls</b>\r\nline"), QString(),
                               tess::Buttons::YesNo, tess::Icon::Warning, std::nullopt}),
              tess::Answer::Yes);
    EXPECT_EQ(shown, QStringLiteral("<b>a.xls</b>\nline"));

    // Enter takes the default button; Escape the most cautious answer.
    whenModal([](QWidget* w) { press(w, Qt::Key_Return); });
    EXPECT_EQ(dialogs.message({QStringLiteral("Go on?"), QString(), tess::Buttons::YesNo,
                               tess::Icon::Question, tess::Answer::No}),
              tess::Answer::No);
    whenModal([](QWidget* w) { press(w, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.message({QStringLiteral("Go on?"), QString(), tess::Buttons::OkCancel,
                               tess::Icon::None, std::nullopt}),
              tess::Answer::Cancel);
}

TEST(QtDialogs, AShortMessageLeavesRoomForItsTitle) {
    tess::QtDialogs dialogs;
    int width = 0;
    int title = 0;
    whenModal([&](QWidget* w) {
        title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                    .horizontalAdvance(w->windowTitle());
        width = w->width();
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    dialogs.message(
        {QStringLiteral("Done."), QString(), tess::Buttons::Ok, tess::Icon::None, std::nullopt});
    EXPECT_GT(title, 0);
    EXPECT_GE(width, title + 150);
}

TEST(QtDialogs, InputBoxGivesTheTextOrNothingOnCancel) {
    tess::QtDialogs dialogs;
    const tess::InputRequest ask{QStringLiteral("Enter file extension to load:\r\r(* for all)"),
                                 QString(), QStringLiteral("xl*")};
    whenModal([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        EXPECT_EQ(input->labelText(),
                  QStringLiteral("Enter file extension to load:\n\n(* for all)"));
        EXPECT_EQ(input->textValue(), QStringLiteral("xl*"));
        input->setTextValue(QStringLiteral("ods"));
        input->accept();
    });
    EXPECT_EQ(dialogs.input(ask), std::optional<QString>(QStringLiteral("ods")));
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(dialogs.input(ask), std::nullopt);
}

namespace {

// A stand-in for the desktop's folder opener: it notes the path it was given
// and ends with `code` once the test lets it (`go` appears), as slowly as the
// test likes, the way the desktop's opener takes seconds to give up without
// a file manager.
QString standInOpener(const QTemporaryDir& dir, int code) {
    const QString path = dir.filePath(QStringLiteral("opener-%1").arg(code));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s' \"$1\" > '%1.seen'\n"
                                "while [ ! -e '%2' ]; do sleep 0.02; done\n"
                                "exit %3\n")
                     .arg(path, dir.filePath(QStringLiteral("go")))
                     .arg(code)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void runEventsFor(
    int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

// The opener's own exit decides, however long it takes; the window handles
// its events meanwhile.
TEST(QtDialogs, TheFolderOpenersVerdictIsItsExitHoweverLate) {
    QTemporaryDir dir;
    for (const int code : {3, 0}) {
        QFile::remove(dir.filePath(QStringLiteral("go")));
        const QString opener = standInOpener(dir, code);
        tess::QtDialogs dialogs(opener);
        std::optional<bool> verdict;
        const QString folder = dir.filePath(QStringLiteral("Samples/"));
        dialogs.openInShell(folder, [&](bool opened) { verdict = opened; });
        bool handled = false;
        QTimer::singleShot(0, [&] { handled = true; });
        runEventsFor(400);
        EXPECT_TRUE(handled);
        EXPECT_FALSE(verdict.has_value()) << "no verdict before the opener ends";

        QFile go(dir.filePath(QStringLiteral("go")));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        runEventsFor(30000, [&] { return verdict.has_value(); });
        ASSERT_TRUE(verdict.has_value());
        EXPECT_EQ(*verdict, code == 0);
        QFile seen(opener + QStringLiteral(".seen"));
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(seen.readAll()), folder);
    }

    // An opener that cannot even start has failed too.
    tess::QtDialogs missing(dir.filePath(QStringLiteral("no-such-opener")));
    std::optional<bool> verdict;
    missing.openInShell(dir.path(), [&](bool opened) { verdict = opened; });
    runEventsFor(30000, [&] { return verdict.has_value(); });
    EXPECT_EQ(verdict, std::optional<bool>(false));
}
