#include <QApplication>

#include "FileListBinding.h"
#include "MainWindow.h"
#include "ReductionBinding.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tess::MainWindow form1;
    tess::bindFileList(form1.controls());
    tess::bindReduction(form1.controls());
    form1.load();
    form1.show();
    return app.exec();
}
