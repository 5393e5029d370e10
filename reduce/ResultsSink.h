// SPDX-License-Identifier: Apache-2.0
// Where a reduction run puts what it learns: the results rows and the list of
// temporary workbooks, kept aligned with the input list position by position.
#pragma once

#include <QString>
#include <QStringList>

namespace tess {

class ResultsSink {
  public:
    virtual ~ResultsSink() = default;
    // Empties the rows (creating the results window on first use).
    virtual void clearRows() = 0;
    // Starts a new, empty list of temporary workbooks.
    virtual void resetFiles() = 0;
    // Adds a row for an input path; returns its 1-based position.
    virtual qsizetype addRow(const QString& path) = 0;
    virtual void setSizeBefore(qsizetype row, const QString& text) = 0;
    virtual void setSizeAfter(qsizetype row, const QString& text) = 0;
    // The workbook has no reduced copy: its row says so, with the reason.
    virtual void setFailed(qsizetype row, const QString& reason) = 0;
    // The worksheets the trim left as they were, one line each.
    virtual void setSheetsKept(qsizetype row, const QStringList& lines) = 0;
    // Appends a temporary workbook; entry k belongs to row k.
    virtual void appendFile(const QString& tempPath) = 0;
    // Shows the results (the run then hides the main window).
    virtual void showResults() = 0;
};

}  // namespace tess
