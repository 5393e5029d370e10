// Form1, the main window: a thin frame of controls over MainFormState and the
// input list. Behaviour lives in the handlers the subsystems bind to it.
#pragma once

#include <QWidget>

#include "FileListModel.h"
#include "MainFormState.h"
#include "MainWindowControls.h"

class QPushButton;
class QProgressBar;

namespace tess {

class FileListView;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // The start-up sequence (Form_Load), run before the window is first shown.
    void load();

    MainFormState& state() { return state_; }
    FileListModel& fileList() { return fileList_; }
    const MainWindowControls& controls() const { return controls_; }

private:
    QPushButton* makeButton(const QString& caption, int left, int top, int width, int height);

    MainFormState state_;
    FileListModel fileList_;
    MainWindowControls controls_;
    QProgressBar* progressBar1_ = nullptr;
    QProgressBar* progressBar2_ = nullptr;
};

}  // namespace tess
