// The input list's view: a report-style list with one column that accepts
// dropped files and reports the Delete key and double-clicks.
#pragma once

#include <QStringList>
#include <QTreeView>

namespace tess {

class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    // 1-based position of the selected (current) entry, 0 when none.
    int selectedPosition() const;

signals:
    void keyDown(int keyCode);
    void doubleClicked();
    void filesDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace tess
