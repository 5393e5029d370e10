#include "app/ui/Appearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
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

void CenterForm(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    // Halves are kept until the last moment and then rounded once.
    const double left = area.x() + (area.width() - size.width()) / 2.0;
    const double top = area.y() + (area.height() - size.height()) / 2.0;
    window.move(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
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
