// SPDX-License-Identifier: Apache-2.0
// The main window's controls, handed to the subsystems that wire their
// handlers to them. Header only, so those subsystems need not link the window.
#pragma once

class QPushButton;
class QProgressBar;
class QWidget;

namespace tess {

class FileListModel;
class FileListView;
class MainFormState;

struct MainWindowControls {
    QWidget* window = nullptr;  // Form1; owner of its dialogs
    MainFormState* state = nullptr;
    FileListModel* fileList = nullptr;
    FileListView* listView1 = nullptr;
    QPushButton* pushButton1 = nullptr;   // "Add Excel File(s)"
    QPushButton* pushButton2 = nullptr;   // "Start Reducing"
    QPushButton* pushButton4 = nullptr;   // "Add All Excel File(s) In Folder"
    QPushButton* pushButton6 = nullptr;   // "Clear List"
    QPushButton* pushButton7 = nullptr;   // "Load Sample/Example Files"
    QPushButton* pushButton17 = nullptr;  // "Help"
};

}  // namespace tess
