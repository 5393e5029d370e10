// SPDX-License-Identifier: Apache-2.0
// The start-up splash: a picture from the program's "Splash" folder, framed
// by four thin lines, with "Hide this at next startup" beneath it.
#pragma once

#include <QWidget>

#include "app/startup/SplashPolicy.h"

class QCheckBox;
class QLabel;

namespace tess {

class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    // pauseSeconds: how long the splash stays; tests shorten it.
    explicit SplashWindow(double pauseSeconds = 4.0, QWidget* parent = nullptr);

    // Shows the splash for its time, letting events run, and hides it again.
    // Returns at once when the user hid it or there is no usable picture.
    void SplashShow();

    // Everything before showing: false when no splash is due or the picture
    // does not load. Public so tests can check the layout without waiting.
    bool prepare();

    QCheckBox* check1() const { return check1_; }
    QLabel* image1() const { return image1_; }
    const SplashLayout& layout() const { return layout_; }

  private:
    void placeLines();

    double pauseSeconds_;
    QLabel* image1_;
    QCheckBox* check1_;
    QWidget* lines_[4];  // left, top, right, bottom edge, above the picture
    SplashLayout layout_{};
};

}  // namespace tess
