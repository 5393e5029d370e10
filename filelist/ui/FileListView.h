// SPDX-License-Identifier: Apache-2.0
// The input list's view: a report-style list with one column that accepts
// dropped files and reports the Delete key and double-clicks.
#pragma once

#include <QStringList>
#include <QTreeView>

class QMimeData;

namespace tess {

class FileListView : public QTreeView {
    Q_OBJECT
  public:
    explicit FileListView(QWidget* parent = nullptr);

    // 1-based position of the selected entry, 0 when none is selected.
    int selectedPosition() const;

    // The local paths a drag carries, in order; empty unless every item of
    // the drag is a local file or folder.
    static QStringList droppedPaths(const QMimeData* data);

    // Hands paths to the list as a drop would, from the event loop: how the
    // paths given to the program at start-up are added.
    void dropPaths(const QStringList& paths);

  signals:
    void keyDown(int keyCode);
    void doubleClicked();
    // Emitted from the event loop just after the drop has been accepted.
    void filesDropped(const QStringList& paths);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace tess
