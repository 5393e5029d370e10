// SPDX-License-Identifier: Apache-2.0
#include "results/ResultsModel.h"

#include "kernel/Failure.h"

namespace tess {

void ResultsModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

qsizetype ResultsModel::append(const QString& path) {
    const int row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back({path, {}, {}});
    endInsertRows();
    return count();
}

ResultsModel::Row& ResultsModel::rowAt(qsizetype row) {
    if (row < 1 || row > count()) {
        throw Failure(QStringLiteral("Index out of bounds: there is no results row %1").arg(row));
    }
    return rows_[static_cast<std::size_t>(row - 1)];
}

const ResultsModel::Row& ResultsModel::at(qsizetype row) const {
    return const_cast<ResultsModel*>(this)->rowAt(row);
}

void ResultsModel::setSizeBefore(qsizetype row, const QString& text) {
    rowAt(row).sizeBefore = text;
    const QModelIndex cell = index(static_cast<int>(row - 1), 1);
    emit dataChanged(cell, cell);
}

void ResultsModel::setSizeAfter(qsizetype row, const QString& text) {
    rowAt(row).sizeAfter = text;
    const QModelIndex cell = index(static_cast<int>(row - 1), 2);
    emit dataChanged(cell, cell);
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    // The view elides long paths in the middle; the tip shows the whole one.
    if (role == Qt::ToolTipRole && index.column() == 0) {
        return row.path;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case 0:
            return row.path;
        case 1:
            return row.sizeBefore;
        case 2:
            return row.sizeAfter;
        default:
            return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case 0:
            return QStringLiteral("Preview");
        case 1:
            return QStringLiteral("Size Before");
        case 2:
            return QStringLiteral("Size After");
        default:
            return {};
    }
}

}  // namespace tess
