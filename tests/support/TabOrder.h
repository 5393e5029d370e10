// SPDX-License-Identifier: Apache-2.0
// The order in which Tab visits a window's controls, for the layout tests.
#pragma once

#include <QList>
#include <QWidget>

namespace tess::test {

// The widgets of `expected` in the order Tab visits them from the first.
inline QList<QWidget*> tabOrder(const QList<QWidget*>& expected) {
    QList<QWidget*> seen;
    QWidget* w = expected.first();
    do {
        if (expected.contains(w) && !seen.contains(w)) {
            seen << w;
        }
        w = w->nextInFocusChain();
    } while (w != expected.first());
    return seen;
}

}  // namespace tess::test
