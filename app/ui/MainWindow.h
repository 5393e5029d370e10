// SPDX-License-Identifier: Apache-2.0
// Form1, the main window: a thin frame of controls over MainFormState and the
// input list. Behaviour lives in the handlers the subsystems bind to it.
#pragma once

#include <QCursor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "filelist/FileListModel.h"
#include "kernel/MainFormState.h"
#include "widgets/MainWindowControls.h"

class QPushButton;

namespace tess {

class FileListView;
class HoverRule;
class ProgressBar;
class SplashWindow;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence (Form_Load), run before the window is first shown.
    void load();

    MainFormState& state() { return state_; }
    FileListModel& fileList() { return fileList_; }
    const MainWindowControls& controls() const { return controls_; }
    ProgressBar* progressBar1() const { return progressBar1_; }
    ProgressBar* progressBar2() const { return progressBar2_; }
    SplashWindow* splash() const { return splash_.get(); }
    // The hand picture, when the cursor file loaded.
    const std::optional<QCursor>& handCursor() const { return handCursor_; }

    // For tests: the web-site draw and the splash's stay.
    void setWebsiteDraw(std::function<int()> draw) { websiteDraw_ = std::move(draw); }
    void setSplashPause(double seconds) { splashPause_ = seconds; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* makeButton(const QString& name, const QString& caption, int left, int top,
                            int width, int height);
    void setTabOrder();
    void showPointer(PointerShape shape);
    void showRunInProgress(bool running);
    void addListColumn();

    MainFormState state_;
    FileListModel fileList_;
    MainWindowControls controls_;
    ProgressBar* progressBar1_ = nullptr;
    ProgressBar* progressBar2_ = nullptr;
    HoverRule* hover_ = nullptr;
    // Its own top-level window, so the main window's skin does not reach it.
    std::unique_ptr<SplashWindow> splash_;
    std::optional<QCursor> handCursor_;
    std::function<int()> websiteDraw_;
    double splashPause_ = 4.0;
};

}  // namespace tess
