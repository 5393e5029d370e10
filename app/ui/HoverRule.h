// SPDX-License-Identifier: Apache-2.0
// Pointer movement over the main window: the hand over a push button, the
// arrow over the list and the background, and never over a busy hourglass.
#pragma once

#include <QObject>
#include <QSet>

class QWidget;

namespace tess {

class MousePointer;

class HoverRule : public QObject {
    Q_OBJECT
  public:
    HoverRule(MousePointer& pointer, QObject* parent = nullptr);

    // Movement over w shows the hand. Turns on mouse tracking for w, since
    // movement without a pressed button is what counts.
    void addButton(QWidget* w);
    // Movement over w (and its parts, such as a list's viewport) shows the arrow.
    void addPlain(QWidget* w);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch(QWidget* w);
    static bool overBackground(QObject* watched, QEvent* event);

    MousePointer& pointer_;
    QSet<QObject*> buttons_;
    QSet<QObject*> plain_;
};

}  // namespace tess
