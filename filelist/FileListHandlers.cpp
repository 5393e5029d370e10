#include "FileListHandlers.h"

#include "FileListModel.h"
#include "MainFormState.h"

namespace tess {

FileListHandlers::FileListHandlers(FileListModel& list, MainFormState& form, QObject* owner)
    : QObject(owner), list_(list), form_(form), owner_(owner) {}

void FileListHandlers::ListView1_KeyDown(int, int) {}
void FileListHandlers::ListView1_DblClick(int) {}
void FileListHandlers::PushButton6_Click() {}
void FileListHandlers::PushButton1_Click() {}
void FileListHandlers::PushButton4_Click() {}
void FileListHandlers::PushButton7_Click() {}
void FileListHandlers::ListView1_OLEDragDrop(const QStringList&) {}

}  // namespace tess
