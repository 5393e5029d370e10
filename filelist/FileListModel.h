// SPDX-License-Identifier: Apache-2.0
// The input workbook list: paths in insertion order, duplicates allowed, each
// stored exactly as the add path built it. A model, so a view shows 100,000
// entries without one widget per entry.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace tess {

class FileListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Appends at the end. Ignored while locked (a reduction run reads the list).
    void append(const QString& path);
    void appendAll(const QStringList& paths);
    // 1-based positions, as the list view counts them.
    qsizetype count() const { return paths_.size(); }
    QString text(qsizetype position) const;  // throws Failure when out of range
    void removeAt(qsizetype position);       // throws Failure when out of range
    void clear();
    const QStringList& paths() const { return paths_; }

    // While locked, nothing can change the list.
    bool locked() const { return locked_; }
    void setLocked(bool on) { locked_ = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    QStringList paths_;
    bool locked_ = false;
};

}  // namespace tess
