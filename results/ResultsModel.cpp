// SPDX-License-Identifier: Apache-2.0
#include "results/ResultsModel.h"

#include "kernel/Failure.h"

namespace tess {
namespace {
// What a failed workbook shows for its size after: there is no reduced copy.
const QString kFailed = QStringLiteral("failed");
}  // namespace

void ResultsModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

qsizetype ResultsModel::append(const QString& path) {
    const int row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back({path, {}, {}, {}, {}});
    endInsertRows();
    return count();
}

ResultsModel::Row& ResultsModel::rowAt(qsizetype row) {
    if (row < 1 || row > count()) {
        throw Failure(errors::Kind::NotAllowed,
                      QStringLiteral("Index out of bounds: there is no results row %1").arg(row));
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

void ResultsModel::setFailed(qsizetype row, const QString& reason) {
    Row& r = rowAt(row);
    r.sizeAfter = kFailed;
    // An empty reason would make the row look reduced.
    r.failure = reason.isEmpty() ? QStringLiteral("The workbook could not be reduced.") : reason;
    r.keptSheets.clear();
    rowChanged(row);
}

void ResultsModel::setKeptSheets(qsizetype row, const QStringList& lines) {
    rowAt(row).keptSheets = lines;
    rowChanged(row);
}

void ResultsModel::rowChanged(qsizetype row) {
    emit dataChanged(index(static_cast<int>(row - 1), 0), index(static_cast<int>(row - 1), 2));
}

// The whole path (the view elides long ones in the middle), then what the
// row's sizes cannot say: why it failed, or which sheets stayed as they were.
QString ResultsModel::toolTip(const Row& row, int column) const {
    const QStringList notes = row.failed() ? QStringList{row.failure} : row.keptSheets;
    if (notes.isEmpty()) {
        return column == 0 ? row.path : QString();
    }
    return row.path + u'\n' + notes.join(u'\n');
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
    if (role == Qt::ToolTipRole) {
        const QString tip = toolTip(row, index.column());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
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
