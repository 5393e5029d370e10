// SPDX-License-Identifier: Apache-2.0
#include "widgets/Appearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "kernel/FileSystem.h"

namespace tess {
namespace {

void fillWith(QWidget& w, const QColor& colour) {
    QPalette p = w.palette();
    // Buttons, check boxes among them, fill with the Button role.
    p.setColor(w.backgroundRole(), colour);
    w.setPalette(p);
    w.setAutoFillBackground(true);
}

bool takesFormColour(const QWidget* w) {
    return qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QLabel*>(w);
}

}  // namespace

QPoint centredTopLeft(const QRect& screen, const QSize& frame) {
    // Halves are kept until the last moment and then rounded once.
    const double left = screen.x() + (screen.width() - frame.width()) / 2.0;
    const double top = screen.y() + (screen.height() - frame.height()) / 2.0;
    return QPoint(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

namespace {

void centreFrame(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        window.move(centredTopLeft(screen->geometry(), window.frameGeometry().size()));
    }
}

// A window not yet shown has no frame: centring its client area leaves the
// frame off centre by half the title bar. Once the window system has put the
// frame on (a move or paint with a frame larger than the client area), the
// frame is centred again, once; windows without a frame need nothing more.
class RecentreWhenFramed : public QObject {
  public:
    static constexpr const char* kName = "recentreWhenFramed";

    explicit RecentreWhenFramed(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(QString::fromLatin1(kName));
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == &window_ && (type == QEvent::Move || type == QEvent::Paint) &&
            window_.isVisible()) {
            if (window_.frameGeometry().size() != window_.size()) {
                centreFrame(window_);
                deleteLater();
            } else if (type == QEvent::Paint && ++paints_ > 3) {
                deleteLater();  // no frame is coming
            }
        }
        return false;
    }

  private:
    QWidget& window_;
    int paints_ = 0;
};

}  // namespace

void CenterForm(QWidget& window) {
    centreFrame(window);
    if (!window.isVisible() && window.isWindow() &&
        !window.windowFlags().testFlag(Qt::FramelessWindowHint) &&
        !window.findChild<QObject*>(QString::fromLatin1(RecentreWhenFramed::kName),
                                    Qt::FindDirectChildrenOnly)) {
        new RecentreWhenFramed(window);
    }
}

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

void ApplyFormColours(QWidget& window) {
    const QColor face = buttonFace();
    fillWith(window, face);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (takesFormColour(child)) {
            fillWith(*child, face);
        }
    }
}

QString skinPath() {
    return besideProgram(QStringLiteral("x/o.cjs"));
}

bool ApplySkin(QWidget& mainWindow) {
    const QFileInfo info(skinPath());
    if (!info.isFile() || info.isHidden()) {
        return false;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    ApplyFormColours(mainWindow);
    mainWindow.setStyleSheet(sheet);
    return true;
}

}  // namespace tess
