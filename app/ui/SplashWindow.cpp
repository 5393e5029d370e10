// SPDX-License-Identifier: Apache-2.0
#include "app/ui/SplashWindow.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "kernel/EventLoop.h"
#include "widgets/Appearance.h"
#include "widgets/Twips.h"

namespace tess {
namespace {

QRect twipRect(double left, double top, double width, double height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

void paintSolid(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    // Buttons, check boxes among them, fill with the Button role.
    p.setColor(w->backgroundRole(), colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A one-pixel line from (x1, y1) to (x2, y2) in twips, horizontal or vertical.
QRect lineRect(const TwipLine& l) {
    const int x1 = twips(l.x1), y1 = twips(l.y1), x2 = twips(l.x2), y2 = twips(l.y2);
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2), std::max(y1, y2)));
}

}  // namespace

SplashWindow::SplashWindow(double pauseSeconds, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      pauseSeconds_(pauseSeconds),
      image1_(new QLabel(this)),
      check1_(new QCheckBox(QStringLiteral("Hide this at next startup"), this)) {
    setObjectName(QStringLiteral("Splash"));
    image1_->setObjectName(QStringLiteral("Image1"));
    check1_->setObjectName(QStringLiteral("Check1"));
    paintSolid(this, Qt::white);
    paintSolid(check1_, Qt::white);
    for (QWidget*& line : lines_) {
        line = new QWidget(this);
        paintSolid(line, Qt::black);
        line->hide();
    }
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    check1_->setFont(font);
    image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image1_->setGeometry(twipRect(120, 240, 0, 0));
    check1_->setGeometry(twipRect(120, 0, 4215, 375));
    // Every click is stored at once, so ticking and unticking leaves "0".
    connect(check1_, &QCheckBox::clicked, this, [](bool ticked) { recordShowAgain(ticked); });
}

bool SplashWindow::prepare() {
    if (!splashDue()) {
        return false;
    }
    const QString picture = firstSplashPicture();
    if (picture.isEmpty()) {
        return false;
    }
    QImageReader reader(picture);
    const QImage image = reader.read();
    if (image.isNull()) {
        return false;  // not a picture: skipping the splash costs nothing
    }
    setWindowTitle(QStringLiteral("Tessaline"));
    image1_->setPixmap(QPixmap::fromImage(image));
    layout_ = splashLayout(toTwips(image.width()), toTwips(image.height()));
    image1_->setGeometry(twipRect(0, 0, layout_.imageWidth, layout_.imageHeight));
    setFixedSize(twips(layout_.windowWidth), twips(layout_.windowHeight));
    check1_->setGeometry(
        twipRect(layout_.checkLeft, layout_.checkTop, layout_.checkWidth, layout_.checkHeight));
    check1_->raise();
    placeLines();
    return true;
}

void SplashWindow::SplashShow() {
    if (!prepare()) {
        return;
    }
    show();
    CenterForm(*this);
    Pause(pauseSeconds_);
    hide();
}

void SplashWindow::placeLines() {
    const TwipLine edges[4] = {layout_.left, layout_.top, layout_.right, layout_.bottom};
    for (int i = 0; i < 4; ++i) {
        lines_[i]->setGeometry(lineRect(edges[i]));
        lines_[i]->show();
        lines_[i]->raise();
    }
}

}  // namespace tess
