// Draws the main window and the splash to PNG files for a look by eye:
//   tessaline-screenshot OUTPUT_FOLDER [PROGRAM_FOLDER]
// The program folder decides which cursor, skin and splash picture are used.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "app/ui/MainWindow.h"
#include "app/ui/SplashWindow.h"
#include "kernel/FileSystem.h"
#include "tests/support/ScriptedDialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: tessaline-screenshot OUTPUT_FOLDER [PROGRAM_FOLDER]");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (argc > 2) {
        tess::setProgramFolder(QString::fromLocal8Bit(argv[2]));
    }
    tess::test::ScriptedDialogs dialogs;  // the start-up check's box is not drawn
    tess::MainWindow form1;
    form1.setWebsiteDraw([] { return 1; });
    form1.setSplashPause(0);
    form1.load();
    form1.fileList().append(QStringLiteral("/home/user/Documents/Budget 2013.xls"));
    form1.fileList().append(QStringLiteral("/home/user/Documents/Sales by region.xlsx"));
    form1.state().progressBar1.setValue(100.0 / 3);
    form1.show();
    QApplication::processEvents();
    form1.grab().save(out.filePath(QStringLiteral("main-window.png")));
    if (form1.splash() && form1.splash()->prepare()) {
        form1.splash()->show();
        QApplication::processEvents();
        form1.splash()->grab().save(out.filePath(QStringLiteral("splash.png")));
    }
    for (const QString& text : dialogs.messageTexts()) {
        qInfo("message shown: %s", qPrintable(text));
    }
    return 0;
}
