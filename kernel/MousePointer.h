// SPDX-License-Identifier: Apache-2.0
// A window's pointer shape. Long operations set the hourglass; the hover rule
// switches between arrow and hand but never replaces the hourglass.
#pragma once

#include <QObject>

namespace tess {

enum class PointerShape { Arrow, Hand, Hourglass };

class MousePointer : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    PointerShape shape() const { return shape_; }
    void set(PointerShape s) {
        if (s == shape_) {
            return;
        }
        shape_ = s;
        emit changed(s);
    }
    // Hover: over a push button (hand) or elsewhere (arrow); keeps the hourglass.
    void hover(bool overButton) {
        if (shape_ != PointerShape::Hourglass) {
            set(overButton ? PointerShape::Hand : PointerShape::Arrow);
        }
    }

  signals:
    void changed(tess::PointerShape shape);

  private:
    PointerShape shape_ = PointerShape::Arrow;
};

}  // namespace tess
