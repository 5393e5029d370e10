// SPDX-License-Identifier: Apache-2.0
#include "app/ui/HoverRule.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QWidget>

#include "kernel/MousePointer.h"

namespace tess {

HoverRule::HoverRule(MousePointer& pointer, QObject* parent) : QObject(parent), pointer_(pointer) {}

void HoverRule::watch(QWidget* w) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
}

void HoverRule::addButton(QWidget* w) {
    buttons_.insert(w);
    watch(w);
}

void HoverRule::addPlain(QWidget* w) {
    plain_.insert(w);
    watch(w);
    // A list receives movement on its viewport and header, not on itself.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        plain_.insert(area->viewport());
        watch(area->viewport());
    }
    if (auto* tree = qobject_cast<QTreeView*>(w)) {
        addPlain(tree->header());
    }
}

bool HoverRule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (buttons_.contains(watched)) {
            pointer_.hover(true);
        } else if (plain_.contains(watched) && overBackground(watched, event)) {
            pointer_.hover(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

// A button ignores movement, so Qt passes it on to the window; there the
// pointer is over the button, not over the background.
bool HoverRule::overBackground(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    const auto* move = static_cast<QMouseEvent*>(event);
    return widget->childAt(move->position().toPoint()) == nullptr;
}

}  // namespace tess
