// The shell's windows driven without a display: the main window's layout and
// start-up, the hover rule, the splash, the colours and the progress bars.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/ui/Appearance.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgressBar.h"
#include "app/ui/SplashWindow.h"
#include "filelist/ui/FileListView.h"
#include "kernel/EventLoop.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Settings.h"
#include "tests/app/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"

using tess::PointerShape;
using tess::test::ProgramFolder;
using tess::test::ScriptedDialogs;

namespace {

QRect twipRect(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

void moveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

void writePicture(const ProgramFolder& program, const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    program.mkdir(QStringLiteral("Splash"));
    image.save(program.file(QStringLiteral("Splash/") + name), "PNG");
}

// Loads a main window quickly: no splash wait, a fixed web-site draw.
void quickLoad(tess::MainWindow& w, int draw = 1) {
    w.setSplashPause(0);
    w.setWebsiteDraw([draw] { return draw; });
    w.load();
}

}  // namespace

TEST(MainWindow, ControlsSitWhereTheyAreDesigned) {
    tess::MainWindow w;
    const auto& c = w.controls();
    EXPECT_EQ(w.size(), QSize(536, 358));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(c.listView1->geometry(), twipRect(120, 630, 7800, 2610));
    EXPECT_EQ(c.pushButton17->geometry(), twipRect(120, 135, 7800, 375));
    EXPECT_EQ(c.pushButton1->geometry(), twipRect(120, 3330, 3840, 405));
    EXPECT_EQ(c.pushButton4->geometry(), twipRect(4080, 3330, 3840, 405));
    EXPECT_EQ(c.pushButton6->geometry(), twipRect(120, 3840, 3840, 405));
    EXPECT_EQ(c.pushButton7->geometry(), twipRect(4080, 3840, 3840, 405));
    EXPECT_EQ(c.pushButton2->geometry(), twipRect(120, 4350, 7800, 405));
    EXPECT_EQ(w.progressBar1()->geometry(), twipRect(120, 4875, 7800, 375));
    EXPECT_EQ(w.progressBar2()->geometry(), twipRect(120, 6120, 3375, 375));
    EXPECT_EQ(c.pushButton2->text(), QStringLiteral("Start Reducing"));
    EXPECT_DOUBLE_EQ(c.pushButton2->font().pointSizeF(), 11.25);
    EXPECT_TRUE(c.pushButton2->font().bold());
    EXPECT_DOUBLE_EQ(c.listView1->font().pointSizeF(), 9);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(c.listView1->isHeaderHidden());  // until the start-up adds the column
}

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
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("Excel is not installed on this computer. You need to "
                                         "have it installed to use this software.")});
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());

    // Without the cursor file the hand looks like the arrow.
    moveOver(w.controls().pushButton1);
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
    EXPECT_EQ(w.palette().color(QPalette::Window), tess::buttonFace());
    EXPECT_TRUE(w.styleSheet().contains(QStringLiteral("QPushButton")));
    ASSERT_TRUE(w.handCursor());
    EXPECT_EQ(w.handCursor()->hotSpot(), QPoint(5, 0));
    EXPECT_EQ(dialogs.shellOpened.size(), 1);
}

TEST(MainWindow, SkinMustBeAnOrdinaryFile) {
    ProgramFolder program;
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

    moveOver(w.controls().pushButton17);
    EXPECT_EQ(pointer.shape(), PointerShape::Hand);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    moveOver(list->viewport());
    EXPECT_EQ(pointer.shape(), PointerShape::Arrow);
    moveOver(w.controls().pushButton7);
    moveOver(&w);
    EXPECT_EQ(pointer.shape(), PointerShape::Arrow);

    pointer.set(PointerShape::Hourglass);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    for (QWidget* over : {static_cast<QWidget*>(w.controls().pushButton2), list->viewport(),
                          static_cast<QWidget*>(&w)}) {
        moveOver(over);
        EXPECT_EQ(pointer.shape(), PointerShape::Hourglass);
    }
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

TEST(Splash, WindowFitsA400By300Picture) {
    ProgramFolder program;
    writePicture(program, QStringLiteral("a.png"), 400, 300);
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    tess::SplashWindow splash(0);
    ASSERT_TRUE(splash.prepare());
    EXPECT_EQ(splash.layout().windowWidth, 6000);
    EXPECT_EQ(splash.layout().windowHeight, 4800);
    EXPECT_EQ(splash.layout().checkTop, 4405);
    EXPECT_EQ(splash.size(), QSize(400, 320));
    EXPECT_EQ(splash.check1()->geometry(), QRect(8, 294, 281, 25));  // 4405 twips is 293.7 px
    EXPECT_EQ(splash.image1()->geometry(), QRect(0, 0, 400, 320));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Tessaline"));
    const QImage drawn = splash.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(200, 318), QColor(Qt::white)) << "the check box's own background";
    EXPECT_EQ(drawn.pixelColor(0, 100), QColor(Qt::black)) << "the frame's left line";
    EXPECT_EQ(drawn.pixelColor(399, 100), QColor(Qt::black)) << "the frame's right line";

    // Every click is stored at once.
    splash.check1()->click();
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kShowAgain), QStringLiteral("1"));
    splash.check1()->click();
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kShowAgain), QStringLiteral("0"));

    splash.SplashShow();
    EXPECT_FALSE(splash.isVisible());
}

TEST(Splash, SkippedWhenHiddenByTheUserOrThePictureDoesNotLoad) {
    ProgramFolder program;
    writePicture(program, QStringLiteral("b.png"), 40, 30);
    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("1"));
    EXPECT_FALSE(tess::SplashWindow(0).prepare());

    tess::SaveSetting(tess::settings_keys::kShowAgain, QStringLiteral("0"));
    program.write(QStringLiteral("Splash/a-notes.txt"), "not a picture");
    EXPECT_FALSE(tess::SplashWindow(0).prepare());
}

TEST(Appearance, FormColoursReachFramesLabelsAndChecksOnly) {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Size"), &window);
    auto* frame = new QGroupBox(QStringLiteral("Save Files(s) To This Folder"), &window);
    auto* list = new QListWidget(&window);
    const QColor listBefore = list->palette().color(QPalette::Base);
    tess::ApplyFormColours(window);
    EXPECT_EQ(window.palette().color(QPalette::Window), tess::buttonFace());
    EXPECT_EQ(label->palette().color(QPalette::Window), tess::buttonFace());
    EXPECT_TRUE(frame->autoFillBackground());
    EXPECT_FALSE(list->autoFillBackground());
    EXPECT_EQ(list->palette().color(QPalette::Base), listBefore);
}

TEST(Appearance, CenterFormGoesNegativeForAWindowLargerThanTheScreen) {
    QWidget big;
    big.resize(5000, 4000);
    tess::CenterForm(big);
    EXPECT_LT(big.x(), 0);
    EXPECT_LT(big.y(), 0);
    QWidget small;
    small.resize(100, 80);
    tess::CenterForm(small);
    const QRect screen = small.screen()->geometry();
    EXPECT_EQ(small.x(), screen.x() + (screen.width() - 100) / 2);
}

TEST(ProgressBar, ShowsTheModelsTextAndExactValue) {
    tess::ProgressBarModel model(QStringLiteral("Progress Bar"));
    tess::ProgressBar bar(model);
    EXPECT_EQ(bar.text(), QStringLiteral("Progress Bar"));
    model.setValue(100.0 / 3);
    model.setText(QStringLiteral("/data/100% sales.xls"));
    EXPECT_DOUBLE_EQ(model.value(), 100.0 / 3);
    EXPECT_EQ(bar.value(), 3333);
    EXPECT_EQ(bar.text(), QStringLiteral("/data/100% sales.xls"));
    model.setMaximum(0);  // nothing to count yet: an empty bar, not a division by zero
    EXPECT_EQ(bar.value(), 0);
}

TEST(MainWindow, ClosingEndsTheProgramEvenWhileAHandlerYields) {
    ScriptedDialogs dialogs;
    tess::MainWindow w;
    QStringList events;
    tess::setImmediateExit([&](int code) { events << QStringLiteral("exit %1").arg(code); });
    tess::onProgramEnd([&] { events << "hook"; });

    // Idle: the main loop finishes and the hooks have run.
    w.show();
    QTimer::singleShot(0, &w, [&] { w.close(); });
    EXPECT_EQ(tess::runMainLoop(), 0);
    EXPECT_EQ(events, QStringList{"hook"});

    // A handler part-way through its work: the process ends on the spot.
    tess::onProgramEnd([&] { events << "hook"; });
    w.show();
    QTimer::singleShot(0, &w, [&] {
        QTimer::singleShot(0, &w, [&] { w.close(); });
        tess::Pause(0.05);
        QCoreApplication::exit(1);
    });
    tess::runMainLoop();
    EXPECT_EQ(events, (QStringList{"hook", "hook", "exit 0"}));
    tess::setImmediateExit(nullptr);
}
