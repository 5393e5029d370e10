#include "FileListView.h"

#include <QKeyEvent>

namespace tess {

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
}

int FileListView::selectedPosition() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key() == Qt::Key_Delete ? 46 : event->key());
    QTreeView::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

}  // namespace tess
