// SPDX-License-Identifier: Apache-2.0
// Times "Add All Excel File(s) In Folder" over a generated tree of N folders
// with M files each (default 1,000 x 100 = 100,000 files) and reports the
// time per listed entry and the peak memory, for trees of growing size so
// that the cost can be seen to grow linearly.
//
//   QT_QPA_PLATFORM=offscreen filelist_walk_bench [folders [files-per-folder]]
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "filelist/FileListHandlers.h"
#include "filelist/FileListModel.h"
#include "filelist/FolderWalk.h"
#include "filelist/ui/FileListView.h"
#include "kernel/Dialogs.h"
#include "kernel/EventLoop.h"
#include "kernel/MainFormState.h"

namespace {

// Answers the extension prompt and the folder dialog as a user would.
class Answers : public tess::Dialogs {
  public:
    QString extension;
    QString folder;
    tess::Answer message(const tess::MessageRequest&) override { return tess::Answer::Ok; }
    std::optional<QString> input(const tess::InputRequest&) override { return extension; }
    QString openFiles(const tess::FileOpenRequest&) override { return {}; }
    QString browseFolder(QObject*, const QString&, const QString&) override { return folder; }
    void openInShell(const QString&, ShellVerdict verdict) override {
        if (verdict) {
            verdict(true);
        }
    }
};

// Ten top folders, the rest spread below them, files named like a mix of
// workbooks and other files.
void makeTree(const QString& root, int folders, int files) {
    const int top = std::max(1, folders / 100);
    for (int f = 0; f < folders; ++f) {
        const QString dir = f < top
                                ? QStringLiteral("%1/top%2").arg(root).arg(f)
                                : QStringLiteral("%1/top%2/sub%3").arg(root).arg(f % top).arg(f);
        QDir().mkpath(dir);
        for (int i = 0; i < files; ++i) {
            const char* ext = i % 5 == 0 ? "csv" : (i % 2 ? "xlsx" : "xls");
            QFile file(QStringLiteral("%1/Book%2.%3").arg(dir).arg(i).arg(QLatin1String(ext)));
            file.open(QIODevice::WriteOnly);
        }
    }
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The best of a few clicks, since the machine may be busy with other work.
void run(Answers& answers, const QString& root, const QString& extension, bool withView) {
    answers.extension = extension;
    answers.folder = root;
    const long before = peakKb();
    qint64 best = -1;
    qsizetype entries = 0;
    for (int round = 0; round < 3; ++round) {
        tess::FileListModel list;
        tess::MainFormState form;
        QObject window;
        tess::FileListHandlers handlers(list, form, &window);
        tess::FileListView view;
        if (withView) {
            view.setModel(&list);
            view.resize(520, 174);
            view.show();
        }
        QElapsedTimer timer;
        timer.start();
        handlers.PushButton4_Click();
        QCoreApplication::processEvents();  // the view lays out what was added
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
        entries = list.count();
    }
    std::printf(
        "  click%-10s answer %-4s %7lld entries %7.1f ms %5.0f ns/entry  peak %ld KB (+%ld KB)\n",
        withView ? " with view" : "", qPrintable(extension), static_cast<long long>(entries),
        best / 1e6, entries ? double(best) / double(entries) : 0.0, peakKb(), peakKb() - before);
}

// The two halves of the click on their own: collecting the folders (with its
// yields to the event loop) and listing their files.
void phases(const QString& root) {
    QElapsedTimer timer;
    timer.start();
    QStringList folders{root + u'/'};
    tess::CollectSubFolders(folders, true, &tess::yieldToEventLoop);
    const qint64 collect = timer.nsecsElapsed();
    timer.restart();
    qsizetype names = 0;
    for (const QString& f : std::as_const(folders)) {
        names += tess::ListFiles(f, QStringLiteral("*.xl*")).size();
    }
    const qint64 list = timer.nsecsElapsed();
    std::printf("  collect %lld folders %8.1f ms; list %lld names %8.1f ms\n",
                static_cast<long long>(folders.size()), collect / 1e6,
                static_cast<long long>(names), list / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 100;
    Answers answers;
    tess::setDialogs(&answers);
    for (const int share : {4, 2, 1}) {
        QTemporaryDir dir;
        const int n = folders / share;
        makeTree(dir.path(), n, files);
        std::printf("%d folders x %d files = %d files\n", n, files, n * files);
        run(answers, dir.path(), QStringLiteral("*"), false);
        run(answers, dir.path(), QStringLiteral("xl*"), false);
        run(answers, dir.path(), QStringLiteral("*"), true);
        phases(dir.path());
    }
    tess::setDialogs(nullptr);
    return 0;
}
