// SPDX-License-Identifier: Apache-2.0
// The results window: a thin frame of controls over ResultsForm.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace tess {

class ResultsForm;

class ResultsWindow : public QWidget {
    Q_OBJECT
  public:
    // logic outlives the window.
    explicit ResultsWindow(ResultsForm& logic, QWidget* parent = nullptr);

    // The load step, run once when the window is first needed.
    void load();

    ResultsForm& logic() { return logic_; }
    QTreeView* listView1() const { return listView1_; }
    QLineEdit* text1() const { return text1_; }
    QPushButton* pushButton6() const { return pushButton6_; }  // "Save Results"
    QPushButton* pushButton7() const { return pushButton7_; }  // "..."
    QPushButton* pushButton8() const { return pushButton8_; }  // "< Back"

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                            int height);
    void bindLogic();

    ResultsForm& logic_;
    QTreeView* listView1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QPushButton* pushButton6_ = nullptr;
    QPushButton* pushButton7_ = nullptr;
    QPushButton* pushButton8_ = nullptr;
};

}  // namespace tess
