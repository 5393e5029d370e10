#include "ReductionBinding.h"

#include <QPushButton>

#include "FileListModel.h"
#include "Form2.h"
#include "MainWindowControls.h"
#include "ProgramEnd.h"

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

Form2& ReductionBinding::form2() {
    if (!form2_) {
        form2_ = std::make_unique<Form2>(results_);
        form2_->load();
    }
    return *form2_;
}

void ReductionBinding::clearRows() {
    form2().logic().clearRows();
}
void ReductionBinding::resetFiles() {
    form2().logic().resetFiles();
}
qsizetype ReductionBinding::addRow(const QString& path) {
    return form2().logic().addRow(path);
}
void ReductionBinding::setSizeBefore(qsizetype row, const QString& text) {
    form2().logic().setSizeBefore(row, text);
}
void ReductionBinding::setSizeAfter(qsizetype row, const QString& text) {
    form2().logic().setSizeAfter(row, text);
}
void ReductionBinding::appendFile(const QString& tempPath) {
    form2().logic().appendFile(tempPath);
}
void ReductionBinding::showResults() {
    form2().logic().showResults();
}

ReductionBinding* bindReduction(const MainWindowControls& controls) {
    return new ReductionBinding(controls);
}

}  // namespace tess
