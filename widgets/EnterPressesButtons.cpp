// SPDX-License-Identifier: Apache-2.0
#include "widgets/EnterPressesButtons.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace tess {
namespace {

class EnterPressesButtons : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        auto* button = qobject_cast<QPushButton*>(watched);
        // Only the button the key was meant for, not one a key passes on
        // its way up from a child that ignored it.
        if (!button || !button->isEnabled() || button->window()->focusWidget() != button) {
            return false;
        }
        if (!key->isAutoRepeat()) {
            button->click();
        }
        return true;
    }
};

}  // namespace

void installEnterPressesButtons(QCoreApplication& app) {
    app.installEventFilter(new EnterPressesButtons(&app));
}

}  // namespace tess
