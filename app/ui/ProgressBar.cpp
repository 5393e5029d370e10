// SPDX-License-Identifier: Apache-2.0
#include "app/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "kernel/ProgressBarModel.h"

namespace tess {
namespace {
constexpr int kSteps = 10000;  // fine enough that a double shows smoothly
}

ProgressBar::ProgressBar(ProgressBarModel& model, QWidget* parent)
    : QProgressBar(parent), model_(model) {
    setRange(0, kSteps);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    connect(&model_, &ProgressBarModel::changed, this, &ProgressBar::follow);
    shownText_ = model_.text();
    follow();
    showText();
}

QString ProgressBar::text() const {
    // A long path keeps its file name: the middle gives way, and the tip
    // holds the whole text.
    return fontMetrics().elidedText(model_.text(), Qt::ElideMiddle, std::max(0, width() - 8));
}

void ProgressBar::follow() {
    const double maximum = model_.maximum();
    const double fraction = maximum > 0 ? model_.value() / maximum : 0.0;
    const double clamped = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    const int step = static_cast<int>(std::lround(clamped * kSteps));
    const QString full = model_.text();
    // A deletion loop moves the bar hundreds of thousands of times: a value
    // that lands on the step already shown, with the same text, costs
    // nothing more. A new step repaints as far as QProgressBar finds it
    // visible; only a new text needs its tip and a repaint of its own.
    if (step == value() && full == shownText_) {
        return;
    }
    setValue(step);
    if (full != shownText_) {
        shownText_ = full;
        showText();
    }
}

void ProgressBar::showText() {
    const QString full = model_.text();
    setToolTip(text() == full ? QString() : full);
    update();
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
    QProgressBar::resizeEvent(event);
    showText();  // the room for the text changed
}

}  // namespace tess
