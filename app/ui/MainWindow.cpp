// SPDX-License-Identifier: Apache-2.0
#include "app/ui/MainWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>

#include "app/startup/HelpNotice.h"
#include "app/startup/IsInstalled.h"
#include "app/startup/Website.h"
#include "app/ui/HoverRule.h"
#include "app/ui/ProgressBar.h"
#include "app/ui/SplashWindow.h"
#include "filelist/ui/FileListView.h"
#include "kernel/Dialogs.h"
#include "kernel/FileSystem.h"
#include "kernel/ProgramEnd.h"
#include "widgets/Appearance.h"
#include "widgets/HandCursor.h"
#include "widgets/Twips.h"

namespace tess {
namespace {

const QString kListTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move bar to right and out of "
    "window to reveal full names.");

QFont arialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QRect twipRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), websiteDraw_(drawOneToHundred) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(twips(8040), twips(5370));
    setFont(arialBold(9));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* list = new FileListView(this);
    list->setObjectName(QStringLiteral("ListView1"));
    list->setGeometry(twipRect(120, 630, 7800, 2610));
    list->setModel(&fileList_);
    list->setToolTip(kListTip);
    list->setHeaderHidden(true);  // the column comes with the start-up sequence
    list->header()->setStretchLastSection(false);

    controls_.window = this;
    controls_.state = &state_;
    controls_.fileList = &fileList_;
    controls_.listView1 = list;
    controls_.pushButton17 = makeButton("PushButton17", "Help", 120, 135, 7800, 375);
    controls_.pushButton1 = makeButton("PushButton1", "Add Excel File(s)", 120, 3330, 3840, 405);
    controls_.pushButton4 =
        makeButton("PushButton4", "Add All Excel File(s) In Folder", 4080, 3330, 3840, 405);
    controls_.pushButton6 = makeButton("PushButton6", "Clear List", 120, 3840, 3840, 405);
    controls_.pushButton7 =
        makeButton("PushButton7", "Load Sample/Example Files", 4080, 3840, 3840, 405);
    controls_.pushButton2 = makeButton("PushButton2", "Start Reducing", 120, 4350, 7800, 405);

    progressBar1_ = new ProgressBar(state_.progressBar1, this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(twipRect(120, 4875, 7800, 375));
    // Laid out below the bottom edge, so never seen; its model still moves.
    progressBar2_ = new ProgressBar(state_.progressBar2, this);
    progressBar2_->setObjectName(QStringLiteral("ProgressBar2"));
    progressBar2_->setGeometry(twipRect(120, 6120, 3375, 375));
    setTabOrder();

    hover_ = new HoverRule(state_.pointer, this);
    for (QPushButton* b : {controls_.pushButton1, controls_.pushButton2, controls_.pushButton4,
                           controls_.pushButton6, controls_.pushButton7, controls_.pushButton17}) {
        hover_->addButton(b);
    }
    hover_->addPlain(list);
    hover_->addPlain(this);

    connect(&state_.pointer, &MousePointer::changed, this, &MainWindow::showPointer);
    connect(&state_, &MainFormState::showRequested, this, &QWidget::show);
    connect(&state_, &MainFormState::hideRequested, this, &QWidget::hide);
    connect(controls_.pushButton17, &QPushButton::clicked, this, [] { PushButton17_Click(); });
    connect(&state_, &MainFormState::runInProgressChanged, this, &MainWindow::showRunInProgress);
}

void MainWindow::showRunInProgress(bool running) {
    // While a run reads the list, these buttons do nothing: they say so by
    // looking disabled. Help stays available.
    for (QPushButton* b : {controls_.pushButton1, controls_.pushButton2, controls_.pushButton4,
                           controls_.pushButton6, controls_.pushButton7}) {
        b->setEnabled(!running);
    }
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::makeButton(const QString& name, const QString& caption, int left, int top,
                                    int width, int height) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFont(arialBold(11.25));
    button->setGeometry(twipRect(left, top, width, height));
    return button;
}

void MainWindow::setTabOrder() {
    const QWidget* order[] = {controls_.listView1,   controls_.pushButton17, controls_.pushButton1,
                              controls_.pushButton4, controls_.pushButton6,  controls_.pushButton7,
                              controls_.pushButton2};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    }
}

void MainWindow::showPointer(PointerShape shape) {
    switch (shape) {
        case PointerShape::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        case PointerShape::Hand:
            setCursor(handCursor_.value_or(QCursor(Qt::ArrowCursor)));
            break;
        case PointerShape::Hourglass:
            setCursor(Qt::WaitCursor);
            break;
    }
}

void MainWindow::addListColumn() {
    auto* list = controls_.listView1;
    list->setHeaderHidden(false);
    list->header()->resizeSection(0, twips(7000));
}

void MainWindow::load() {
    ApplySkin(*this);
    CenterForm(*this);
    setWindowTitle(kAppTitle);
    setWindowIcon(QIcon(besideProgram(QStringLiteral("tessaline.png"))));
    handCursor_ = loadCursorFile(besideProgram(QStringLiteral("HAND-M.CUR")));
    MaybeOpenWebsite(websiteDraw_);
    if (!splash_) {
        splash_ = std::make_unique<SplashWindow>(splashPause_);
    }
    splash_->SplashShow();
    addListColumn();
    CheckExcelInstalled();
    controls_.listView1->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the main window ends the program, even in the middle of a run.
    endProgram(0);
}

}  // namespace tess
