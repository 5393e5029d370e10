// SPDX-License-Identifier: Apache-2.0
// The main window's handlers that fill and empty the input list. No widgets:
// dialogs go through the dialog seam, so tests drive every handler.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "filelist/FolderWalk.h"

namespace tess {

class FileListModel;
class GuardedHandler;
class MainFormState;

class FileListHandlers : public QObject {
    Q_OBJECT
  public:
    // owner is the window the dialogs are modal over; the handlers live as
    // long as it does.
    FileListHandlers(FileListModel& list, MainFormState& form, QObject* owner);

    // Delete key (key code 46) and double-click on the list: remove the
    // selected entry (1-based position, 0 when none). Failures are ignored.
    void ListView1_KeyDown(int keyCode, int selectedPosition);
    void ListView1_DblClick(int selectedPosition);
    // "Clear List".
    void PushButton6_Click();
    // "Add Excel File(s)".
    void PushButton1_Click();
    // "Add All Excel File(s) In Folder".
    void PushButton4_Click();
    // "Load Sample/Example Files".
    void PushButton7_Click();
    // Paths dropped on the list, in the order given.
    void ListView1_OLEDragDrop(const QStringList& paths);

    // How walks yield to the event loop; tests and benchmarks may replace it.
    void setYield(YieldFn yield) { yield_ = std::move(yield); }

  private:
    // Step numbers of the walk that lists a folder tree into the list.
    struct WalkLines {
        int start, collect, strip, list, append;
    };
    // Lists every file matching pattern in top and below it. Returns false
    // when the handlers were destroyed while the walk yielded.
    bool appendTree(GuardedHandler& h, const QString& top, const QString& pattern, bool foldRoot,
                    const WalkLines& lines);
    // True while a reduction run reads the list: nothing may change it.
    bool frozen() const;
    void removeSelected(int selectedPosition);

    QPointer<FileListModel> list_;
    QPointer<MainFormState> form_;
    QObject* owner_;
    YieldFn yield_;
};

}  // namespace tess
