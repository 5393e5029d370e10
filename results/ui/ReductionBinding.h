// SPDX-License-Identifier: Apache-2.0
// Connects "Start Reducing" to the reduction run and its results window.
#pragma once

#include <QObject>
#include <memory>

#include "reduce/MainFormProgress.h"
#include "reduce/ReductionRun.h"
#include "results/ResultsForm.h"

namespace tess {

struct MainWindowControls;
class ResultsWindow;

// The run's results go to the results window, made (and loaded) the first
// time a run touches it; the window then lives as long as this object.
class ReductionBinding : public QObject, private ResultsSink {
    Q_OBJECT
  public:
    explicit ReductionBinding(const MainWindowControls& controls);
    ~ReductionBinding() override;

    ReductionRun& run() { return run_; }
    ResultsForm& results() { return results_; }
    // Null until the first run needs the window.
    ResultsWindow* resultsWindow() const { return resultsWindow_.get(); }

  private:
    ResultsWindow& window();
    void clearRows() override;
    void resetFiles() override;
    qsizetype addRow(const QString& path) override;
    void setSizeBefore(qsizetype row, const QString& text) override;
    void setSizeAfter(qsizetype row, const QString& text) override;
    void setFailed(qsizetype row, const QString& reason) override;
    void setSheetsKept(qsizetype row, const QStringList& lines) override;
    void appendFile(const QString& tempPath) override;
    void showResults() override;

    MainFormProgress progress_;
    ResultsForm results_;
    ReductionRun run_;
    std::unique_ptr<ResultsWindow> resultsWindow_;
};

// Wires pushButton2 of the main window; the binding lives as long as the window.
ReductionBinding* bindReduction(const MainWindowControls& controls);

}  // namespace tess
