#include <QApplication>
#include <QIcon>
#include <exception>

#include "app/ui/MainWindow.h"
#include "app/ui/QtDialogs.h"
#include "checkedsave/CheckedSave.h"
#include "engine/Engine.h"
#include "filelist/ui/FileListBinding.h"
#include "kernel/EventLoop.h"
#include "kernel/FileSystem.h"
#include "kernel/ProgramEnd.h"
#include "results/ui/ReductionBinding.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    QApplication::setDesktopFileName(QStringLiteral("tessaline"));
    QApplication::setWindowIcon(QIcon(tess::besideProgram(QStringLiteral("tessaline.png"))));
    tess::QtDialogs dialogs;
    tess::setDialogs(&dialogs);
    tess::installTerminationSignals();
    checkedsave::ignoreFileSizeSignal();
    tess::installAutomationWaitHook();
    // The start-up check looks for the spreadsheet application, so the engine
    // must answer to its name before the main window loads.
    engine::registerAsExcelApplication();

    int code = 0;
    try {
        tess::MainWindow form1;
        tess::bindFileList(form1.controls());
        tess::bindReduction(form1.controls());
        form1.load();
        form1.show();
        code = tess::runMainLoop();
    } catch (...) {
        tess::runProgramEndHooks();
        throw;
    }
    return code;
}
