// SPDX-License-Identifier: Apache-2.0
// Trimming progress shown on the main window: the worksheet share on the
// first bar, the deletions on the second, the hourglass while busy, and a
// yield to the event loop so the windows stay responsive.
#pragma once

#include <QElapsedTimer>

#include "kernel/MainFormState.h"
#include "trim/TrimProgress.h"

namespace tess {

class MainFormProgress : public TrimProgress {
  public:
    explicit MainFormProgress(MainFormState& form) : form_(form) {}

    void yield() override;
    void sheetsReached(double percent) override { form_.progressBar1.setValue(percent); }
    void busy() override { form_.pointer.set(PointerShape::Hourglass); }
    void deletionsDue(automation::Index count) override {
        form_.progressBar2.setMaximum(static_cast<double>(count));
    }
    void deletionsDone(automation::Index count) override {
        form_.progressBar2.setValue(static_cast<double>(count));
    }

  private:
    MainFormState& form_;
    QElapsedTimer sinceEvents_;  // since events were last handled
};

}  // namespace tess
