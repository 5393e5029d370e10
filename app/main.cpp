#include <QApplication>
#include <QIcon>
#include <exception>

#include "app/ProgramStart.h"
#include "app/ui/QtDialogs.h"
#include "engine/Engine.h"
#include "kernel/EventLoop.h"
#include "kernel/FileSystem.h"
#include "kernel/ProgramEnd.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    QApplication::setDesktopFileName(QStringLiteral("tessaline"));
    QApplication::setWindowIcon(QIcon(tess::besideProgram(QStringLiteral("tessaline.png"))));
    tess::QtDialogs dialogs;
    tess::setDialogs(&dialogs);
    tess::installTerminationSignals();
    tess::installAutomationWaitHook();

    int code = 0;
    try {
        const auto form1 = tess::startProgram(&engine::registerAsExcelApplication);
        form1->show();
        code = tess::runMainLoop();
    } catch (...) {
        tess::runProgramEndHooks();
        throw;
    }
    return code;
}
