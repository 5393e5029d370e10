// SPDX-License-Identifier: Apache-2.0
// The window's own run, timed, for comparison with tessaline-cli -j 1 on the
// same files (bench/run-window-bench.sh runs both), and what one yield and
// one progress update of the trimming loop cost on the main window.
//
//   window_bench run PATH...   reduces PATHs through "Start Reducing"
//   window_bench costs [N]     N yields and N progress updates (default 200000)
//
// Runs on whatever platform Qt is given (offscreen, or xcb under Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "app/ProgramStart.h"
#include "app/ui/MainWindow.h"
#include "engine/Engine.h"
#include "filelist/FileListModel.h"
#include "kernel/Dialogs.h"
#include "kernel/EventLoop.h"
#include "kernel/Settings.h"
#include "reduce/MainFormProgress.h"
#include "results/ResultsForm.h"
#include "results/ui/ReductionBinding.h"

namespace {

// Answers every box as a user in a hurry would and counts the reports.
class QuietDialogs : public tess::Dialogs {
  public:
    int messages = 0;
    tess::Answer message(const tess::MessageRequest& request) override {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return request.buttons == tess::Buttons::YesNo ? tess::Answer::Yes : tess::Answer::Ok;
    }
    std::optional<QString> input(const tess::InputRequest&) override { return std::nullopt; }
    QString openFiles(const tess::FileOpenRequest&) override { return {}; }
    QString browseFolder(QObject*, const QString&, const QString&) override { return {}; }
    void openInShell(const QString&, ShellVerdict verdict) override {
        if (verdict) {
            verdict(true);
        }
    }
};

double seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

int timeRun(const QStringList& paths) {
    const auto form1 =
        tess::startProgram(&engine::registerAsExcelApplication, [](tess::MainWindow& w) {
            w.setSplashPause(0);
            w.setWebsiteDraw([] { return 1; });
        });
    form1->show();
    QApplication::processEvents();
    form1->fileList().appendAll(paths);
    auto* binding = form1->findChild<tess::ReductionBinding*>();
    QElapsedTimer timer;
    timer.start();
    form1->controls().pushButton2->click();
    const double run = seconds(timer);
    qsizetype failed = 0;
    const auto& rows = binding->results().rows();
    for (qsizetype i = 1; i <= rows.count(); ++i) {
        failed += rows.at(i).failed() ? 1 : 0;
    }
    std::printf("{\"workbooks\":%lld,\"failed\":%lld,\"seconds\":%.3f}\n",
                static_cast<long long>(rows.count()), static_cast<long long>(failed), run);
    return 0;
}

// The trimming loop's calls around each deletion, on the shown main window.
int timeCosts(int n) {
    tess::MainWindow form1;
    form1.show();
    QApplication::processEvents();
    tess::MainFormProgress progress(form1.state());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        progress.yield();
    }
    const double yields = seconds(timer);
    progress.deletionsDue(n);
    timer.restart();
    for (int i = 1; i <= n; ++i) {
        progress.deletionsDone(i);
    }
    const double updates = seconds(timer);
    progress.deletionsDue(n);
    timer.restart();
    for (int i = 1; i <= n; ++i) {
        progress.yield();
        progress.deletionsDone(i);
    }
    const double both = seconds(timer);
    std::printf("%s, %d calls: yield %.3f us, update %.3f us, yield and update %.3f us\n",
                qPrintable(QApplication::platformName()), n, yields / n * 1e6, updates / n * 1e6,
                both / n * 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    QTemporaryDir settings;
    tess::setSettingsFile(settings.filePath(QStringLiteral("settings.ini")));
    QuietDialogs dialogs;
    tess::setDialogs(&dialogs);
    tess::installAutomationWaitHook();
    if (args.value(0) == QStringLiteral("run") && args.size() > 1) {
        return timeRun(args.mid(1));
    }
    if (args.value(0) == QStringLiteral("costs")) {
        return timeCosts(args.size() > 1 ? args[1].toInt() : 200000);
    }
    std::fprintf(stderr, "usage: window_bench run PATH... | window_bench costs [N]\n");
    return 2;
}
