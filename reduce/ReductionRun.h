// SPDX-License-Identifier: Apache-2.0
// "Start Reducing": every listed workbook is opened on a fresh instance,
// trimmed, saved under a temporary name and measured, one results row each.
// Each numbered step runs guarded, so a failing workbook costs its reports
// and the run goes on with the next.
#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "automation/Automation.h"
#include "trim/TrimProgress.h"

namespace tess {

class FileListModel;
class MainFormState;
class ResultsSink;

class ReductionRun {
  public:
    ReductionRun(MainFormState& form, FileListModel& files, ResultsSink& results,
                 TrimProgress& progress);

    // The click handler. A click while a run is going on (the run yields to
    // the event loop) does nothing, and the input list stays locked meanwhile,
    // so rows, temporary workbooks and inputs stay aligned.
    void PushButton2_Click();

    // How long each of the two pauses after saving lasts; they let the
    // instance settle and end before the next starts.
    void setPause(std::chrono::milliseconds pause) { pause_ = pause; }

  private:
    void run();
    void reduceFile(class GuardedHandler& h, qsizetype index, qsizetype count);

    MainFormState& form_;
    FileListModel& files_;
    ResultsSink& results_;
    TrimProgress& progress_;
    std::chrono::milliseconds pause_{1000};
};

}  // namespace tess
