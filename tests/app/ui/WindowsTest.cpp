// SPDX-License-Identifier: Apache-2.0
// The shell's windows driven without a display: the main window's layout and
// start-up, the hover rule, the splash, the colours and the progress bars.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "app/ui/MainWindow.h"
#include "app/ui/ProgressBar.h"
#include "app/ui/SplashWindow.h"
#include "filelist/ui/FileListView.h"
#include "kernel/EventLoop.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Settings.h"
#include "results/ResultsForm.h"
#include "results/ui/ResultsWindow.h"
#include "tests/app/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TabOrder.h"
#include "widgets/Appearance.h"
#include "widgets/EnterPressesButtons.h"

using tess::PointerShape;
using tess::test::ProgramFolder;
using tess::test::ScriptedDialogs;

namespace {

// Converts a rectangle given in twips to pixels by whole division by 15, so parts of a pixel are
// dropped: 4875 twips becomes 325 px and 7800 becomes 520.
QRect twipRect(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Sends a synthetic mouse move with no button held, two pixels inside the widget, with the
// matching screen position. sendEvent delivers it at once, so the window's hover rule has already
// run when this returns.
void moveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// Fills a w by h picture with one colour and saves it as PNG in the program folder's Splash
// subfolder. The folder is made first so that the save has somewhere to go.
void writePicture(const ProgramFolder& program, const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    program.mkdir(QStringLiteral("Splash"));
    image.save(program.file(QStringLiteral("Splash/") + name), "PNG");
}

// Scripted dialogs that also say when a message box or the shell is asked for.
struct RecordingDialogs : ScriptedDialogs {
    // Either callback may be left empty; it is checked before each call.
    std::function<void()> onMessage, onShell;
    // The callback runs before the scripted answer, so a test sees the window's state at the
    // moment the message box is asked for.
    tess::Answer message(const tess::MessageRequest& request) override {
        if (onMessage) {
            onMessage();
        }
        return ScriptedDialogs::message(request);
    }
    // As with messages, the callback sees the state before the scripted shell request is recorded.
    void openInShell(const QString& pathOrUrl, ShellVerdict verdict) override {
        if (onShell) {
            onShell();
        }
        ScriptedDialogs::openInShell(pathOrUrl, std::move(verdict));
    }
};

// Hands every event type a widget receives to a callback.
class EventSpy : public QObject {
  public:
    // Installs itself as an event filter on the watched widget, so every event the widget gets
    // passes through eventFilter first.
    EventSpy(QWidget& watched, std::function<void(QEvent::Type)> seen) : seen_(std::move(seen)) {
        watched.installEventFilter(this);
    }
    // Returning false lets every event go on to the widget; the spy only watches and never
    // swallows anything.
    bool eventFilter(QObject*, QEvent* event) override {
        seen_(event->type());
        return false;
    }

  private:
    std::function<void(QEvent::Type)> seen_;
};

// Loads a main window quickly: no splash wait, a fixed web-site draw.
void quickLoad(tess::MainWindow& w, int draw = 1) {
    w.setSplashPause(0);
    // The draw replaces the random web-site draw with a fixed number. In the tests below, 7 makes
    // load open the shell once and the default 1 opens nothing.
    w.setWebsiteDraw([draw] { return draw; });
    w.load();
}

}  // namespace

TEST(MainWindow, ControlsSitWhereTheyAreDesigned) {
    tess::MainWindow w;
    const auto& c = w.controls();
    // The design's 8040 by 5370 twips divide by 15 to 536 by 358 pixels, and a minimum equal to
    // the maximum keeps the window from being resized.
    EXPECT_EQ(w.size(), QSize(536, 358));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    // twipRect(120, 630, 7800, 2610) comes to 8, 42, 520, 174 in pixels.
    EXPECT_EQ(c.listView1->geometry(), twipRect(120, 630, 7800, 2610));
    EXPECT_EQ(c.pushButton17->geometry(), twipRect(120, 135, 7800, 375));
    EXPECT_EQ(c.pushButton1->geometry(), twipRect(120, 3330, 3840, 405));
    EXPECT_EQ(c.pushButton4->geometry(), twipRect(4080, 3330, 3840, 405));
    EXPECT_EQ(c.pushButton6->geometry(), twipRect(120, 3840, 3840, 405));
    EXPECT_EQ(c.pushButton7->geometry(), twipRect(4080, 3840, 3840, 405));
    EXPECT_EQ(c.pushButton2->geometry(), twipRect(120, 4350, 7800, 405));
    EXPECT_EQ(w.progressBar1()->geometry(), twipRect(120, 4875, 7800, 375));
    EXPECT_EQ(w.progressBar2()->geometry(), twipRect(120, 6120, 3375, 375));
    // Each of the six buttons is checked for its caption and for the same bold 11.25 pt Arial
    // face.
    const std::pair<QPushButton*, const char*> captions[] = {
        {c.pushButton17, "Help"},
        {c.pushButton1, "Add Excel File(s)"},
        {c.pushButton4, "Add All Excel File(s) In Folder"},
        {c.pushButton6, "Clear List"},
        {c.pushButton7, "Load Sample/Example Files"},
        {c.pushButton2, "Start Reducing"},
    };
    for (const auto& [button, caption] : captions) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_EQ(button->font().family(), QStringLiteral("Arial")) << caption;
        EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 11.25) << caption;
        EXPECT_TRUE(button->font().bold()) << caption;
    }
    for (const QWidget* plain :
         {static_cast<const QWidget*>(&w), static_cast<const QWidget*>(c.listView1)}) {
        EXPECT_EQ(plain->font().family(), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), 9);
        EXPECT_TRUE(plain->font().bold());
    }
    EXPECT_EQ(c.listView1->toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move bar "
                             "to right and out of window to reveal full names."));
    EXPECT_EQ(w.progressBar1()->text(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(w.progressBar2()->text(), QStringLiteral("Progress Bar 2"));
    // The expected tab order runs from the list down through the buttons from top to bottom, with
    // Help coming before the add buttons.
    const QList<QWidget*> order{c.listView1,   c.pushButton17, c.pushButton1, c.pushButton4,
                                c.pushButton6, c.pushButton7,  c.pushButton2};
    EXPECT_EQ(tess::test::tabOrder(order), order);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(c.listView1->isHeaderHidden());  // until the start-up adds the column
    // A long path keeps its file name; the whole path is its tip.
    EXPECT_EQ(c.listView1->textElideMode(), Qt::ElideMiddle);
}

// The start-up steps as they happen, each seen when its effect first shows.
TEST(MainWindow, StartUpRunsItsStepsInOrder) {
    ProgramFolder program;
    program.ship(QStringLiteral("x/o.cjs"));
    program.ship(QStringLiteral("HAND-M.CUR"));
    writePicture(program, QStringLiteral("a.png"), 40, 30);
    // A value of 0 leaves the splash enabled, so the start-up reaches its splash step; the Splash
    // tests show that 1 turns it off.
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    tess::MainWindow w;
    QStringList steps;
    // Only the first sighting of a step is recorded, so repeated palette, title or dialog events
    // cannot change the order.
    auto once = [&](const QString& step) {
        if (!steps.contains(step)) {
            steps << step;
        }
    };
    RecordingDialogs dialogs;
    // "cursor" is recorded only if the hand cursor is already loaded when the shell is asked for.
    // Its place before "website" therefore shows that the cursor step came earlier.
    dialogs.onShell = [&] {
        if (w.handCursor()) {
            once(QStringLiteral("cursor"));
        }
        once(QStringLiteral("website"));
    };
    // In the same way, the list header must already be showing when the Excel message comes for
    // "column" to be recorded ahead of "excel check".
    dialogs.onMessage = [&] {
        if (!w.controls().listView1->isHeaderHidden()) {
            once(QStringLiteral("column"));
        }
        once(QStringLiteral("excel check"));
    };
    // Centring is checked at the title change, so "centred" before "title" means the window had
    // already been moved when its title was set.
    EventSpy spy(w, [&](QEvent::Type type) {
        if (type == QEvent::PaletteChange && w.palette().color(QPalette::Window) != Qt::white) {
            once(QStringLiteral("skin"));
        } else if (type == QEvent::WindowTitleChange) {
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (w.pos() == tess::centredTopLeft(screen->geometry(), w.frameGeometry().size())) {
                once(QStringLiteral("centred"));
            }
            once(QStringLiteral("title"));
        } else if (type == QEvent::WindowIconChange) {
            once(QStringLiteral("icon"));
        }
    });
    // Every 5 ms the timer looks for the splash being visible at the centre of its screen. The 0.3
    // s splash pause keeps the splash up long enough for the timer to see it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const tess::SplashWindow* splash = w.splash();
        if (splash && splash->isVisible() &&
            splash->pos() == tess::centredTopLeft(splash->screen()->geometry(),
                                                  splash->frameGeometry().size())) {
            once(QStringLiteral("splash shown and centred"));
        }
    });
    poll.start(5);
    w.setSplashPause(0.3);
    // A draw of 7 makes the start-up open the web site, which gives onShell its chance to record
    // the "cursor" and "website" steps.
    w.setWebsiteDraw([] { return 7; });
    w.load();
    EXPECT_EQ(steps, (QStringList{"skin", "centred", "title", "icon", "cursor", "website",
                                  "splash shown and centred", "column", "excel check"}));
    EXPECT_FALSE(w.splash()->isVisible());
    // The list takes the focus only in a shown window, so a window that never became visible also
    // passes.
    EXPECT_TRUE(w.controls().listView1->hasFocus() || !w.isVisible());
}

// Nothing is shipped in the program folder here, so each optional step falls back to its plain
// result.
TEST(MainWindow, StartUpWithoutOptionalFilesOrSpreadsheetApplication) {
    ProgramFolder program;
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    quickLoad(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tessaline"));
    EXPECT_FALSE(w.handCursor());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(w.styleSheet().isEmpty());
    EXPECT_FALSE(w.splash()->isVisible());
    auto* list = w.controls().listView1;
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Excel File(s)"));
    EXPECT_EQ(list->header()->sectionSize(0), 467);  // 7000 twips, to the nearest pixel
    // With no spreadsheet application present, this message is the only one the start-up gives.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("Excel is not installed on this computer. You need to "
                                         "have it installed to use this software.")});
    // The default draw of 1 opens no web site.
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());

    // Without the cursor file the hand looks like the arrow.
    moveOver(w.controls().pushButton1);
    // The pointer state still becomes Hand over a button, but without HAND-M.CUR the widget's
    // cursor stays the arrow.
    EXPECT_EQ(w.state().pointer.shape(), PointerShape::Hand);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST(MainWindow, StartUpWithSkinCursorAndTheLuckyDraw) {
    ProgramFolder program;
    program.ship(QStringLiteral("x/o.cjs"));
    program.ship(QStringLiteral("HAND-M.CUR"));
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    quickLoad(w, 7);
    // The skin file x/o.cjs turns the window from white to the button-face colour and adds a
    // push-button style sheet.
    EXPECT_EQ(w.palette().color(QPalette::Window), tess::buttonFace());
    EXPECT_TRUE(w.styleSheet().contains(QStringLiteral("QPushButton")));
    ASSERT_TRUE(w.handCursor());
    EXPECT_EQ(w.handCursor()->hotSpot(), QPoint(5, 0));
    EXPECT_EQ(dialogs.shellOpened.size(), 1);
}

TEST(MainWindow, SkinMustBeAnOrdinaryFile) {
    ProgramFolder program;
    // A folder with the skin's name is not taken as a skin: the window stays white.
    program.mkdir(QStringLiteral("x/o.cjs"));
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    quickLoad(w);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST(MainWindow, HoverRuleNeverReplacesTheHourglass) {
    ProgramFolder program;
    program.ship(QStringLiteral("HAND-M.CUR"));
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    quickLoad(w);
    auto& pointer = w.state().pointer;
    auto* list = w.controls().listView1;

    // Over a button the pointer becomes Hand, and the shipped cursor file is shown as a bitmap
    // cursor.
    moveOver(w.controls().pushButton17);
    EXPECT_EQ(pointer.shape(), PointerShape::Hand);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    moveOver(list->viewport());
    EXPECT_EQ(pointer.shape(), PointerShape::Arrow);
    // Moving from a button onto the window's own background puts the arrow back.
    moveOver(w.controls().pushButton7);
    moveOver(&w);
    EXPECT_EQ(pointer.shape(), PointerShape::Arrow);

    // While the hourglass is set, no move over a button, the list or the window changes it.
    pointer.set(PointerShape::Hourglass);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    for (QWidget* over : {static_cast<QWidget*>(w.controls().pushButton2), list->viewport(),
                          static_cast<QWidget*>(&w)}) {
        moveOver(over);
        EXPECT_EQ(pointer.shape(), PointerShape::Hourglass);
    }
    // Once the arrow is set again, the hover rule works as before.
    pointer.set(PointerShape::Arrow);
    moveOver(w.controls().pushButton2);
    EXPECT_EQ(pointer.shape(), PointerShape::Hand);
}

TEST(MainWindow, ShownAndHiddenThroughItsState) {
    tess::MainWindow w;
    w.state().show();
    EXPECT_TRUE(w.isVisible());
    w.state().hide();
    EXPECT_FALSE(w.isVisible());
}

TEST(MainWindow, ButtonsThatWaitForTheRunLookDisabledMeanwhile) {
    ProgramFolder program;
    program.ship(QStringLiteral("x/o.cjs"));
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    quickLoad(w);
    const auto& c = w.controls();
    // A picture of the enabled button is taken first, to compare with while the run is going and
    // after it ends.
    const QImage ready = c.pushButton6->grab().toImage();
    // A run in progress disables the two add buttons, Clear List, Load Sample and Start Reducing;
    // Help is left alone.
    w.state().setRunInProgress(true);
    for (QPushButton* b :
         {c.pushButton1, c.pushButton2, c.pushButton4, c.pushButton6, c.pushButton7}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(c.pushButton17->isEnabled());  // Help still answers
    // The skin gives them a look of their own, not the enabled one.
    EXPECT_NE(c.pushButton6->grab().toImage(), ready);
    w.state().setRunInProgress(false);
    EXPECT_TRUE(c.pushButton6->isEnabled());
    // The button draws exactly as before once the run ends.
    EXPECT_EQ(c.pushButton6->grab().toImage(), ready);
}

TEST(Splash, WindowFitsA400By300Picture) {
    ProgramFolder program;
    writePicture(program, QStringLiteral("a.png"), 400, 300);
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    tess::SplashWindow splash(0);
    ASSERT_TRUE(splash.prepare());
    // 400 px is 6000 twips. The height of 4800 twips is the 300 px picture (4500 twips) plus the
    // 300-twip band that holds the check box, which is 320 px in all.
    EXPECT_EQ(splash.layout().windowWidth, 6000);
    EXPECT_EQ(splash.layout().windowHeight, 4800);
    EXPECT_EQ(splash.layout().checkTop, 4405);
    EXPECT_EQ(splash.size(), QSize(400, 320));
    EXPECT_EQ(splash.check1()->geometry(), QRect(8, 294, 281, 25));  // 4405 twips is 293.7 px
    EXPECT_EQ(splash.image1()->geometry(), QRect(0, 0, 400, 320));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Tessaline"));
    EXPECT_EQ(splash.check1()->text(), QStringLiteral("Hide this at next startup"));
    EXPECT_EQ(splash.check1()->font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(splash.check1()->font().pointSizeF(), 9);
    EXPECT_TRUE(splash.check1()->font().bold());
    EXPECT_FALSE(splash.check1()->isChecked());
    const QImage drawn = splash.grab().toImage();
    // Pixel (200, 318) lies in the band below the picture and is expected to be white.
    EXPECT_EQ(drawn.pixelColor(200, 318), QColor(Qt::white)) << "the check box's own background";
    EXPECT_EQ(drawn.pixelColor(0, 100), QColor(Qt::black)) << "the frame's left line";
    EXPECT_EQ(drawn.pixelColor(399, 100), QColor(Qt::black)) << "the frame's right line";

    // Every click is stored at once.
    splash.check1()->click();
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kShowAgain), QStringLiteral("1"));
    splash.check1()->click();
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kShowAgain), QStringLiteral("0"));

    // With the 0 given to the constructor, SplashShow is expected to come back with the window
    // already hidden.
    splash.SplashShow();
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, SkippedWhenHiddenByTheUserOrThePictureDoesNotLoad) {
    ProgramFolder program;
    writePicture(program, QStringLiteral("b.png"), 40, 30);
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("1"));
    // A stored 1 means the user asked to hide the splash, so prepare returns false even though a
    // picture is present.
    EXPECT_FALSE(tess::SplashWindow(0).prepare());

    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    // With the splash allowed again, a file in Splash that is not a picture still makes prepare
    // return false, although b.png is there as well.
    program.write(QStringLiteral("Splash/a-notes.txt"), "not a picture");
    EXPECT_FALSE(tess::SplashWindow(0).prepare());
}

TEST(Appearance, FormColoursReachFramesLabelsAndChecksOnly) {
    QWidget window;
    auto* check = new QCheckBox(QStringLiteral("Keep"), &window);
    auto* option = new QRadioButton(QStringLiteral("One"), &window);
    auto* label = new QLabel(QStringLiteral("Size"), &window);
    auto* frame = new QGroupBox(QStringLiteral("Save Files(s) To This Folder"), &window);
    auto* list = new QListWidget(&window);
    // The list's base colour is noted so it can be shown to be untouched afterwards.
    const QColor listBefore = list->palette().color(QPalette::Base);
    tess::ApplyFormColours(window);
    EXPECT_EQ(window.palette().color(QPalette::Window), tess::buttonFace());
    EXPECT_EQ(label->palette().color(QPalette::Window), tess::buttonFace());
    for (QWidget* button : {static_cast<QWidget*>(check), static_cast<QWidget*>(option)}) {
        // Check boxes and radio buttons get the button-face colour in their own background role
        // and fill it themselves.
        EXPECT_EQ(button->palette().color(button->backgroundRole()), tess::buttonFace());
        EXPECT_TRUE(button->autoFillBackground());
    }
    EXPECT_TRUE(frame->autoFillBackground());
    // The list is left out entirely: it does not fill its background and its base colour is
    // unchanged.
    EXPECT_FALSE(list->autoFillBackground());
    EXPECT_EQ(list->palette().color(QPalette::Base), listBefore);
}

TEST(Appearance, CenterFormCentresTheWholeFrame) {
    // The frame, title bar included, is what stands centred; halves are rounded once.
    const QRect screen(10, 20, 1001, 768);
    // Worked: (1001 − 300) / 2 is 350.5, rounded to 351, and the left edge of 10 gives 361. (768 −
    // 122) / 2 is 323, and the top of 20 gives 343.
    EXPECT_EQ(tess::centredTopLeft(screen, QSize(300, 122)), QPoint(361, 343));
    EXPECT_EQ(tess::centredTopLeft(screen, QSize(300, 100)), QPoint(361, 354));
    // A frame larger than the screen gets a negative top-left: (1024 − 5000) / 2 is −1988 and (768
    // − 4000) / 2 is −1616. The result is not clamped to the screen.
    EXPECT_EQ(tess::centredTopLeft(QRect(0, 0, 1024, 768), QSize(5000, 4000)),
              QPoint(-1988, -1616));

    QWidget small;
    small.resize(100, 80);
    // CenterForm is expected to centre the frame's size, title bar included, not the size of the
    // client area.
    tess::CenterForm(small);
    const QRect area = small.screen()->geometry();
    EXPECT_EQ(small.pos(), tess::centredTopLeft(area, small.frameGeometry().size()));
}

TEST(ProgressBar, ShowsTheModelsTextAndExactValue) {
    tess::ProgressBarModel model(QStringLiteral("Progress Bar"));
    tess::ProgressBar bar(model);
    bar.resize(520, 25);  // as on the main window
    EXPECT_EQ(bar.text(), QStringLiteral("Progress Bar"));
    // The expected numbers fit a bar that counts to 10000: 33.33 of a maximum of 100 gives
    // 3333.33, which shows as 3333.
    model.setValue(100.0 / 3);
    // The percent sign in the file name is shown unchanged and is not read as a format code.
    model.setText(QStringLiteral("/data/100% sales.xls"));
    EXPECT_DOUBLE_EQ(model.value(), 100.0 / 3);
    EXPECT_EQ(bar.value(), 3333);
    EXPECT_EQ(bar.text(), QStringLiteral("/data/100% sales.xls"));
    EXPECT_TRUE(bar.toolTip().isEmpty());
    // A path too long for the bar keeps its file name and shows whole as the tip.
    const QString longPath = "/data/" + QString(200, u'x') + "/budget 2013.xls";
    model.setText(longPath);
    EXPECT_TRUE(bar.text().endsWith(QStringLiteral("budget 2013.xls"))) << bar.text().toStdString();
    EXPECT_LT(bar.text().size(), longPath.size());
    EXPECT_EQ(bar.toolTip(), longPath);
    model.setMaximum(0);  // nothing to count yet: an empty bar, not a division by zero
    EXPECT_EQ(bar.value(), 0);
}

// A deletion loop sets the bar hundreds of thousands of times: a value that
// lands where the bar is already drawn, with the same text, draws nothing.
TEST(ProgressBar, DrawsOnlyWhatVisiblyChanged) {
    tess::ProgressBarModel model(QStringLiteral("Progress Bar"), 200000);
    tess::ProgressBar bar(model);
    bar.resize(225, 25);  // the second bar of the main window
    bar.show();
    // The pause lets the first paint happen before counting starts, so only paints caused by the
    // values below are counted.
    tess::Pause(0.1);  // shown and drawn
    int paints = 0;
    EventSpy spy(bar, [&](QEvent::Type type) { paints += type == QEvent::Paint ? 1 : 0; });
    // Values 1 to 100 of 200000 cover at most 0.11 px of a 225 px bar, so none of them should
    // cause a repaint.
    for (int i = 1; i <= 100; ++i) {
        model.setValue(i);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paints, 0);
    EXPECT_DOUBLE_EQ(model.value(), 100);
    // New text is a visible change and must paint.
    model.setText(QStringLiteral("Reducing : /data/a.xlsx"));
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);
    const int before = paints;
    // Half of 200000 moves the bar to half of 10000, that is 5000, and across many pixels.
    model.setValue(100000);
    QCoreApplication::processEvents();
    EXPECT_GT(paints, before);
    EXPECT_EQ(bar.value(), 5000);
}

TEST(MainWindow, ClosingEndsTheProgramEvenWhileAHandlerYields) {
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    QStringList events;
    // The process is not really ended: the immediate exit is replaced by one that records its
    // code, so the test can carry on.
    tess::setImmediateExit([&](int code) { events << QStringLiteral("exit %1").arg(code); });
    tess::onProgramEnd([&] { events << "hook"; });

    // Idle: the main loop finishes and the hooks have run.
    w.show();
    QTimer::singleShot(0, &w, [&] { w.close(); });
    // When closed while idle, the main loop returns 0 with the hook run once and no immediate
    // exit.
    EXPECT_EQ(tess::runMainLoop(), 0);
    EXPECT_EQ(events, QStringList{"hook"});

    // A handler part-way through its work: the process ends on the spot.
    tess::onProgramEnd([&] { events << "hook"; });
    w.show();
    // The outer handler queues the close and then pauses, which processes events, so the close
    // arrives while this handler is still part-way through.
    QTimer::singleShot(0, &w, [&] {
        QTimer::singleShot(0, &w, [&] { w.close(); });
        tess::Pause(0.05);
        QCoreApplication::exit(1);
    });
    tess::runMainLoop();
    // This time the hooks run and then the immediate exit is called with code 0, rather than the
    // loop ending normally.
    EXPECT_EQ(events, (QStringList{"hook", "hook", "exit 0"}));
    // The real immediate exit is put back so that later tests are not affected by the recorder.
    tess::setImmediateExit(nullptr);
}

// Our own splash picture ends in plain white where the check box's white band
// overlaps it, so the box does not cut a notch into the drawing.
TEST(Splash, OurPictureIsPlainUnderTheCheckBox) {
    ProgramFolder program;
    // The shipped splash picture is used here in place of a made-up one, since the check is about
    // that picture itself.
    program.ship(QStringLiteral("Splash/tessaline-splash.png"));
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    tess::SplashWindow splash(0);
    ASSERT_TRUE(splash.prepare());
    const QImage drawn = splash.grab().toImage();
    const QRect box = splash.check1()->geometry();
    const int pictureBottom = splash.height() - 20;  // the band is 300 twips
    ASSERT_LT(box.top(), pictureBottom);
    // Beside the box (which draws its own white), from a little above it.
    for (int y = box.top() - 4; y < pictureBottom; ++y) {
        for (int x = 1; x < splash.width() - 1; ++x) {
            if (x < box.left() || x > box.right()) {
                ASSERT_EQ(drawn.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
}

namespace {
// Sends a key press and then its release, both delivered at once, so the effect of the key has
// happened when this returns.
void sendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(to, &release);
}
}  // namespace

// Enter (either key) on the button that has the focus presses it, as Space
// does, on every push button of both windows; not with a modifier, not on a
// disabled button and not anywhere else.
TEST(MainWindow, EnterPressesTheFocusedButtonOfEitherWindow) {
    ScriptedDialogs dialogs;
    // The Enter rule is installed on the application object, so it reaches the buttons of both
    // windows through one filter.
    tess::installEnterPressesButtons(*QCoreApplication::instance());
    tess::MainWindow form1;
    quickLoad(form1);
    // The results window is built from the main window's state and file list, as the two windows
    // share them.
    tess::ResultsForm logic(form1.state(), form1.fileList());
    tess::ResultsWindow form2(logic);
    form2.load();
    form1.show();
    form2.show();
    const auto& c = form1.controls();
    for (QPushButton* button :
         {c.pushButton17, c.pushButton1, c.pushButton4, c.pushButton6, c.pushButton7, c.pushButton2,
          form2.pushButton7(), form2.pushButton8(), form2.pushButton6()}) {
        SCOPED_TRACE(button->text().toStdString());
        int clicks = 0;
        const auto counting = QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        button->setFocus();
        sendKey(button, Qt::Key_Return);
        // Keypad Enter carries KeypadModifier and still counts. Ctrl+Return does not, which is why
        // exactly two clicks are expected.
        sendKey(button, Qt::Key_Enter, Qt::KeypadModifier);
        sendKey(button, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(clicks, 2);
        // A disabled button takes no click from Enter, and it is enabled again so the next
        // button's pass starts in the same state.
        button->setEnabled(false);
        sendKey(button, Qt::Key_Return);
        button->setEnabled(true);
        EXPECT_EQ(clicks, 2);
        // The counting connection is removed so that clicks from one button are not counted for
        // the next.
        QObject::disconnect(counting);
    }
    // A key passed up from the list to its window presses no button.
    int clicks = 0;
    QObject::connect(c.pushButton2, &QPushButton::clicked, [&] { ++clicks; });
    c.listView1->setFocus();
    // With the list focused, Return goes to the list and must not click Start Reducing.
    sendKey(c.listView1, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
}
