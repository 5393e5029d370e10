// SPDX-License-Identifier: Apache-2.0
// The results window's behaviour without its widgets: the rows, the temporary
// workbooks (mColFiles), the output folder, and the handlers of "...",
// "Save Results", "< Back" and closing. The window binds its controls here.
#pragma once

#include <QObject>
#include <QStringList>

#include "reduce/ResultsSink.h"
#include "results/ResultsModel.h"

namespace tess {

class FileListModel;
class MainFormState;

class ResultsForm : public QObject, public ResultsSink {
    Q_OBJECT
  public:
    // form1 and inputs belong to the main window and outlive this object.
    ResultsForm(MainFormState& form1, const FileListModel& inputs, QObject* parent = nullptr);
    ~ResultsForm() override;

    ResultsModel& rows() { return rows_; }
    // The temporary workbooks of the last run; entry k belongs to row k.
    const QStringList& mColFiles() const { return files_; }

    // The load step's share: fills the output folder box.
    void load();
    QString outputFolder() const { return outputFolder_; }
    // Every change of the box is stored at once, so the next start finds it.
    void Text1_Change(const QString& text);

    void PushButton7_Click(QObject* owner);  // "..."
    void PushButton6_Click();                // "Save Results"
    void PushButton8_Click();                // "< Back"
    // Closing: the temporary workbooks go, then the program ends.
    void QueryUnload();

    // ResultsSink
    void clearRows() override;
    void resetFiles() override;
    qsizetype addRow(const QString& path) override;
    void setSizeBefore(qsizetype row, const QString& text) override;
    void setSizeAfter(qsizetype row, const QString& text) override;
    void setFailed(qsizetype row, const QString& reason) override;
    void setSheetsKept(qsizetype row, const QStringList& lines) override;
    void appendFile(const QString& tempPath) override;
    void showResults() override { emit showRequested(); }

  signals:
    void showRequested();
    void hideRequested();
    void outputFolderChanged(const QString& text);
    void programEndRequested();

  private:
    MainFormState& form1_;
    const FileListModel& inputs_;
    ResultsModel rows_;
    QStringList files_;
    QString outputFolder_;
    int programEndHook_ = 0;
};

}  // namespace tess
