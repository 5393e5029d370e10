#include "MainWindow.h"

#include <QProgressBar>
#include <QPushButton>

#include "FileListView.h"
#include "Twips.h"

namespace tess {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(twips(8040), twips(5370));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* list = new FileListView(this);
    list->setObjectName(QStringLiteral("ListView1"));
    list->setGeometry(twips(120), twips(630), twips(7800), twips(2610));
    list->setModel(&fileList_);

    controls_.window = this;
    controls_.state = &state_;
    controls_.fileList = &fileList_;
    controls_.listView1 = list;
    controls_.pushButton17 = makeButton(QStringLiteral("Help"), 120, 135, 7800, 375);
    controls_.pushButton1 = makeButton(QStringLiteral("Add Excel File(s)"), 120, 3330, 3840, 405);
    controls_.pushButton4 =
        makeButton(QStringLiteral("Add All Excel File(s) In Folder"), 4080, 3330, 3840, 405);
    controls_.pushButton6 = makeButton(QStringLiteral("Clear List"), 120, 3840, 3840, 405);
    controls_.pushButton7 =
        makeButton(QStringLiteral("Load Sample/Example Files"), 4080, 3840, 3840, 405);
    controls_.pushButton2 = makeButton(QStringLiteral("Start Reducing"), 120, 4350, 7800, 405);

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setGeometry(twips(120), twips(4875), twips(7800), twips(375));
    progressBar2_ = new QProgressBar(this);
    progressBar2_->setGeometry(twips(120), twips(6120), twips(3375), twips(375));
}

QPushButton* MainWindow::makeButton(const QString& caption, int left, int top, int width,
                                    int height) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(twips(left), twips(top), twips(width), twips(height));
    return button;
}

void MainWindow::load() { setWindowTitle(QStringLiteral("Tessaline")); }

}  // namespace tess
