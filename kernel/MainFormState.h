// SPDX-License-Identifier: Apache-2.0
// What the rest of the program may touch of the main window, without widgets:
// its two progress bars, its pointer, its visibility, and whether a reduction
// run is in progress (the input list is locked meanwhile).
#pragma once

#include <QObject>

#include "kernel/MousePointer.h"
#include "kernel/ProgressBarModel.h"

namespace tess {

class MainFormState : public QObject {
    Q_OBJECT
  public:
    explicit MainFormState(QObject* parent = nullptr) : QObject(parent) {}

    ProgressBarModel progressBar1{QStringLiteral("Progress Bar"), 100.0, this};
    ProgressBarModel progressBar2{QStringLiteral("Progress Bar 2"), 100.0, this};
    MousePointer pointer{this};

    bool runInProgress() const { return runInProgress_; }
    void setRunInProgress(bool on) {
        runInProgress_ = on;
        emit runInProgressChanged(on);
    }

    void show() { emit showRequested(); }
    void hide() { emit hideRequested(); }

  signals:
    void showRequested();
    void hideRequested();
    void runInProgressChanged(bool on);

  private:
    bool runInProgress_ = false;
};

}  // namespace tess
