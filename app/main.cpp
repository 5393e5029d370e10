// SPDX-License-Identifier: Apache-2.0
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <cstdio>
#include <exception>

#include "app/ProgramStart.h"
#include "app/startup/CommandLine.h"
#include "app/ui/QtDialogs.h"
#include "checkedsave/CheckedSave.h"
#include "engine/Engine.h"
#include "filelist/ui/FileListView.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/EventLoop.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "kernel/ProgramEnd.h"
#include "kernel/Version.h"
#include "widgets/EnterPressesButtons.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// --help and --version answer before the toolkit starts, so they work
// without a display. Returns the exit status, or -1 to go on.
int answerEarly(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QFile::decodeName(argv[i]);
    }
    switch (tess::earlyAnswer(arguments)) {
        case tess::EarlyAnswer::Help:
            print(stdout, QString::fromLatin1(tess::kProgramUsage));
            return 0;
        case tess::EarlyAnswer::Version:
            print(stdout, tess::versionLine(QStringLiteral("tessaline")));
            return 0;
        case tess::EarlyAnswer::None:
            break;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int code = answerEarly(argc, argv); code >= 0) {
        return code;
    }
    QApplication app(argc, argv);
    // What is left once the toolkit has taken its own options (-platform
    // and the like) are the paths to list.
    QStringList paths;
    try {
        paths = tess::startupPaths(QApplication::arguments().mid(1), QDir::currentPath());
    } catch (const tess::Failure& e) {
        print(stderr, QStringLiteral("tessaline: %1\n").arg(e.description()) +
                          QString::fromLatin1(tess::kProgramUsage));
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    QApplication::setDesktopFileName(QStringLiteral("tessaline"));
    QApplication::setWindowIcon(QIcon(tess::besideProgram(QStringLiteral("tessaline.png"))));
    tess::QtDialogs dialogs;
    tess::setDialogs(&dialogs);
    tess::installEnterPressesButtons(app);
    tess::installTerminationSignals();
    // Registered first, so it runs last: the windows' own clean-up removes
    // the temporary workbooks, then the run's record of them goes too.
    tess::onProgramEnd(tess::closeRunRecord);
    checkedsave::ignoreFileSizeSignal();
    tess::installAutomationWaitHook();

    int code = 0;
    try {
        const auto form1 = tess::startProgram(&engine::registerAsExcelApplication);
        form1->show();
        // Listed once the window is up, as if dropped on the list; the
        // start-up sequence itself is unchanged.
        form1->controls().listView1->dropPaths(paths);
        code = tess::runMainLoop();
    } catch (...) {
        tess::runProgramEndHooks();
        throw;
    }
    return code;
}
