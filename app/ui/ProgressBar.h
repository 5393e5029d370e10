// SPDX-License-Identifier: Apache-2.0
// A progress bar that follows a ProgressBarModel: the model keeps the exact
// value as a double, the bar draws it in fine steps with the model's text
// inside.
#pragma once

#include <QProgressBar>
#include <QString>

namespace tess {

class ProgressBarModel;

class ProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    ProgressBar(ProgressBarModel& model, QWidget* parent = nullptr);

    QString text() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void follow();
    void showText();

    ProgressBarModel& model_;
    QString shownText_;  // the model's text as last shown
};

}  // namespace tess
