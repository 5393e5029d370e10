// SPDX-License-Identifier: Apache-2.0
#include "results/ui/ReductionBinding.h"

#include <QPushButton>

#include "filelist/FileListModel.h"
#include "kernel/ProgramEnd.h"
#include "results/ui/ResultsWindow.h"
#include "widgets/MainWindowControls.h"

namespace tess {

ReductionBinding::ReductionBinding(const MainWindowControls& controls)
    : QObject(controls.window),
      progress_(*controls.state),
      results_(*controls.state, *controls.fileList),
      run_(*controls.state, *controls.fileList, *this, progress_) {
    connect(controls.pushButton2, &QPushButton::clicked, this,
            [this] { run_.PushButton2_Click(); });
    // Closing the results window ends the whole program, the hidden main
    // window with it.
    connect(&results_, &ResultsForm::programEndRequested, this, [] { endProgram(); });
}

ReductionBinding::~ReductionBinding() = default;

ResultsWindow& ReductionBinding::window() {
    if (!resultsWindow_) {
        resultsWindow_ = std::make_unique<ResultsWindow>(results_);
        resultsWindow_->load();
    }
    return *resultsWindow_;
}

void ReductionBinding::clearRows() {
    window().logic().clearRows();
}
void ReductionBinding::resetFiles() {
    window().logic().resetFiles();
}
qsizetype ReductionBinding::addRow(const QString& path) {
    return window().logic().addRow(path);
}
void ReductionBinding::setSizeBefore(qsizetype row, const QString& text) {
    window().logic().setSizeBefore(row, text);
}
void ReductionBinding::setSizeAfter(qsizetype row, const QString& text) {
    window().logic().setSizeAfter(row, text);
}
void ReductionBinding::setFailed(qsizetype row, const QString& reason) {
    window().logic().setFailed(row, reason);
}
void ReductionBinding::setSheetsKept(qsizetype row, const QStringList& lines) {
    window().logic().setSheetsKept(row, lines);
}
void ReductionBinding::appendFile(const QString& tempPath) {
    window().logic().appendFile(tempPath);
}
void ReductionBinding::showResults() {
    window().logic().showResults();
}

ReductionBinding* bindReduction(const MainWindowControls& controls) {
    return new ReductionBinding(controls);
}

}  // namespace tess
