// SPDX-License-Identifier: Apache-2.0
#include "filelist/FileListModel.h"

#include "kernel/Failure.h"

namespace tess {

void FileListModel::append(const QString& path) {
    if (locked_) {
        return;
    }
    const int row = static_cast<int>(paths_.size());
    beginInsertRows({}, row, row);
    paths_.append(path);
    endInsertRows();
}

void FileListModel::appendAll(const QStringList& paths) {
    if (locked_ || paths.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(paths_.size());
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    paths_.append(paths);
    endInsertRows();
}

QString FileListModel::text(qsizetype position) const {
    if (position < 1 || position > paths_.size()) {
        throw Failure(errors::Kind::NotAllowed, QStringLiteral("Index out of bounds"));
    }
    return paths_.at(position - 1);
}

void FileListModel::removeAt(qsizetype position) {
    if (position < 1 || position > paths_.size()) {
        throw Failure(errors::Kind::NotAllowed, QStringLiteral("Index out of bounds"));
    }
    if (locked_) {
        return;
    }
    const int row = static_cast<int>(position - 1);
    beginRemoveRows({}, row, row);
    paths_.removeAt(row);
    endRemoveRows();
}

void FileListModel::clear() {
    if (locked_ || paths_.isEmpty()) {
        return;
    }
    beginResetModel();
    paths_.clear();
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= paths_.size()) {
        return {};
    }
    // The view elides long paths in the middle; the tip shows the whole one.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return paths_.at(index.row());
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (section == 0 && o == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("Excel File(s)");
    }
    return {};
}

}  // namespace tess
