// SPDX-License-Identifier: Apache-2.0
#include "filelist/ui/FileListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace tess {
namespace {

// The handlers speak the classic virtual-key codes, where Delete is 46. Qt's
// own code for "." is also 46, so it must not pass through unchanged.
int virtualKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Period:
            return 190;
        default:
            return qtKey;
    }
}

}  // namespace

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Long paths keep their file name: the middle goes, not the end.
    setTextElideMode(Qt::ElideMiddle);
    // The list takes drops itself rather than through the model's drag and
    // drop, so only file lists are ever accepted.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

int FileListView::selectedPosition() const {
    const QItemSelectionModel* selection = selectionModel();
    if (!selection) {
        return 0;
    }
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current)) {
        return current.row() + 1;
    }
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

QStringList FileListView::droppedPaths(const QMimeData* data) {
    if (!data || !data->hasUrls()) {
        return {};
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (path.isEmpty()) {
            return {};
        }
        paths << path;
    }
    return paths;
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    emit keyDown(virtualKeyCode(event->key()));
    QTreeView::keyPressEvent(event);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    // A click on empty space takes the selection away, as in the file
    // managers users know; the focused row stays but is no longer removed by
    // Delete or a double-click.
    if (!indexAt(event->position().toPoint()).isValid() && selectionModel()) {
        selectionModel()->clearSelection();
    }
    QTreeView::mousePressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FileListView::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Handled once the drop is over: walking a dropped folder can take a
    // while, and the program the files came from waits until the drop ends.
    dropPaths(paths);
}

void FileListView::dropPaths(const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, paths] { emit filesDropped(paths); }, Qt::QueuedConnection);
}

}  // namespace tess
