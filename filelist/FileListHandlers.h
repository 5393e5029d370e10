// The main window's handlers that fill and empty the input list. No widgets:
// dialogs go through the dialog seam, so tests drive every handler.
#pragma once

#include <QObject>
#include <QStringList>

namespace tess {

class FileListModel;
class MainFormState;

class FileListHandlers : public QObject {
    Q_OBJECT
public:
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

private:
    FileListModel& list_;
    MainFormState& form_;
    QObject* owner_;  // the window dialogs are modal over
};

}  // namespace tess
