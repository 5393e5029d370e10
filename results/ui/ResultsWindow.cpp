// SPDX-License-Identifier: Apache-2.0
#include "results/ui/ResultsWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "kernel/FileSystem.h"
#include "results/ResultsForm.h"
#include "widgets/Appearance.h"
#include "widgets/HandCursor.h"
#include "widgets/Twips.h"

namespace tess {
namespace {

QFont arialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void place(QWidget& w, int left, int top, int width, int height) {
    w.setGeometry(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace

ResultsWindow::ResultsWindow(ResultsForm& logic, QWidget* parent) : QWidget(parent), logic_(logic) {
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(8040), twips(4755));
    setFont(arialBold(9));

    listView1_ = new QTreeView(this);
    listView1_->setObjectName(QStringLiteral("ListView1"));
    listView1_->setRootIsDecorated(false);
    listView1_->setUniformRowHeights(true);
    listView1_->setModel(&logic_.rows());
    listView1_->setTextElideMode(Qt::ElideMiddle);
    // The last column keeps its own width instead of filling the list.
    listView1_->header()->setStretchLastSection(false);
    place(*listView1_, 120, 120, 7800, 3135);

    auto* frame1 = new QGroupBox(QStringLiteral("Save Files(s) To This Folder"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    place(*frame1, 120, 3300, 7800, 810);
    text1_ = new QLineEdit(frame1);
    text1_->setObjectName(QStringLiteral("Text1"));
    place(*text1_, 240, 300, 6540, 345);
    pushButton7_ = makeButton(frame1, QStringLiteral("..."), 6960, 300, 600, 345);
    pushButton8_ = makeButton(this, QStringLiteral("< Back"), 120, 4230, 3720, 405);
    pushButton6_ = makeButton(this, QStringLiteral("Save Results"), 3960, 4230, 3960, 405);

    setTabOrder(listView1_, text1_);
    setTabOrder(text1_, pushButton7_);
    setTabOrder(pushButton7_, pushButton8_);
    setTabOrder(pushButton8_, pushButton6_);
    bindLogic();
}

QPushButton* ResultsWindow::makeButton(QWidget* parent, const QString& caption, int left, int top,
                                       int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(arialBold(11.25));
    place(*button, left, top, width, height);
    return button;
}

void ResultsWindow::bindLogic() {
    connect(text1_, &QLineEdit::textChanged, &logic_, &ResultsForm::Text1_Change);
    connect(&logic_, &ResultsForm::outputFolderChanged, text1_, [this](const QString& text) {
        if (text1_->text() != text) {
            text1_->setText(text);
        }
    });
    connect(pushButton7_, &QPushButton::clicked, this, [this] { logic_.PushButton7_Click(this); });
    connect(pushButton6_, &QPushButton::clicked, &logic_, &ResultsForm::PushButton6_Click);
    connect(pushButton8_, &QPushButton::clicked, &logic_, &ResultsForm::PushButton8_Click);
    connect(&logic_, &ResultsForm::showRequested, this, &QWidget::show);
    connect(&logic_, &ResultsForm::hideRequested, this, &QWidget::hide);
}

void ResultsWindow::load() {
    ApplyFormColours(*this);
    CenterForm(*this);
    setWindowTitle(QStringLiteral("Tessaline"));
    setWindowIcon(QApplication::windowIcon());
    // The buttons show the program's hand; without its cursor file the hand
    // looks like the arrow, as on the main window.
    const QCursor hand = loadCursorFile(besideProgram(QStringLiteral("HAND-M.CUR")))
                             .value_or(QCursor(Qt::ArrowCursor));
    for (QPushButton* button : {pushButton6_, pushButton7_, pushButton8_}) {
        button->setCursor(hand);
    }
    logic_.load();
    text1_->setText(logic_.outputFolder());
    listView1_->header()->resizeSection(0, 330);
    listView1_->header()->resizeSection(1, 80);
    listView1_->header()->resizeSection(2, 80);
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
    // Closing is never refused: the temporary workbooks go and the program
    // ends, whatever asked for the close.
    logic_.QueryUnload();
    event->accept();
}

}  // namespace tess
