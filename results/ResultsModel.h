// SPDX-License-Identifier: Apache-2.0
// The results rows: one per input workbook, with its size before and after.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace tess {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Row {
        QString path;
        QString sizeBefore;
        QString sizeAfter;
        // Why the workbook has no reduced copy; empty when it has one.
        QString failure;
        // The worksheets its trim left as they were, one line each.
        QStringList keptSheets;
        bool failed() const { return !failure.isEmpty(); }
    };

    void clear();
    // Returns the new row's 1-based position.
    qsizetype append(const QString& path);
    // 1-based; throw Failure when out of range.
    void setSizeBefore(qsizetype row, const QString& text);
    void setSizeAfter(qsizetype row, const QString& text);
    // "failed" in Size After; the reason is the row's tip.
    void setFailed(qsizetype row, const QString& reason);
    void setKeptSheets(qsizetype row, const QStringList& lines);
    const Row& at(qsizetype row) const;
    qsizetype count() const { return static_cast<qsizetype>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    Row& rowAt(qsizetype row);
    void rowChanged(qsizetype row);
    QString toolTip(const Row& row, int column) const;

    std::vector<Row> rows_;
};

}  // namespace tess
