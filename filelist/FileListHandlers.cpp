// SPDX-License-Identifier: Apache-2.0
#include "filelist/FileListHandlers.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "filelist/BrowseFolder.h"
#include "filelist/FileListModel.h"
#include "kernel/Dialogs.h"
#include "kernel/EventLoop.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "kernel/GuardedHandler.h"
#include "kernel/MainFormState.h"
#include "kernel/Settings.h"

namespace tess {
namespace {

const QString kForm1 = QStringLiteral("Form1");
constexpr int kDeleteKey = 46;
// OFN_READONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_LONGNAMES
constexpr quint32 kOpenFlags = 0x280201;

const QString kExtensionPrompt =
    QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
    QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)");
const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");
// Without a file manager the question's "Yes" would otherwise do nothing
// visible at all.
const QString kSamplesNotOpened =
    QStringLiteral(
        "The folder of the sample files could not be opened: no program to show "
        "folders was found.") +
    QStringLiteral("\r\r") + QStringLiteral("The sample files are in:") + u'\r' +
    QStringLiteral("%1");

// A dropped path is walked as a folder when it is a folder that is not
// hidden; a hidden folder is listed like a file. A path that does not exist
// is listed as it came. Anything else that stops us looking is a failure.
bool isWalkableFolder(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return false;
        }
        throw Failure(errors::Kind::CannotRead,
                      QStringLiteral("Cannot examine %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    const QString name = withoutTrailingSlashes(path).section(u'/', -1);
    return S_ISDIR(st.st_mode) && !name.startsWith(u'.');
}

}  // namespace

FileListHandlers::FileListHandlers(FileListModel& list, MainFormState& form, QObject* owner)
    : QObject(owner), list_(&list), form_(&form), owner_(owner), yield_(&yieldToEventLoop) {}

bool FileListHandlers::frozen() const {
    return !list_ || !form_ || form_->runInProgress() || list_->locked();
}

void FileListHandlers::removeSelected(int selectedPosition) {
    if (frozen()) {
        return;
    }
    // Nothing selected, or an entry gone meanwhile: nothing to remove, and
    // nothing worth a message either.
    try {
        list_->removeAt(selectedPosition);
    } catch (const Failure&) {
    }
}

void FileListHandlers::ListView1_KeyDown(int keyCode, int selectedPosition) {
    if (keyCode == kDeleteKey) {
        removeSelected(selectedPosition);
    }
}

void FileListHandlers::ListView1_DblClick(int selectedPosition) {
    removeSelected(selectedPosition);
}

void FileListHandlers::PushButton6_Click() {
    if (frozen()) {
        return;
    }
    GuardedHandler h(kForm1, QStringLiteral("PushButton6_Click"));
    h.step(100, [&] { list_->clear(); });
}

void FileListHandlers::PushButton1_Click() {
    if (frozen()) {
        return;
    }
    GuardedHandler h(kForm1, QStringLiteral("PushButton1_Click"));
    FileOpenRequest request;
    QString fileName;
    h.step(100, [&] { fileName.clear(); });
    h.step(102, [&] { request.flags = kOpenFlags; });
    h.step(104, [&] {
        request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    });
    h.step(106, [&] { request.filter = QStringLiteral("Excel Files (*.xl*)|*.xl*|"); });
    h.step(108, [&] { fileName = dialogs().openFiles(request); });
    if (h.test(110, [&] { return fileName.isEmpty(); })) {
        return;
    }
    QStringList parts;
    h.step(112, [&] { parts = fileName.split(QChar(u'\0'), Qt::KeepEmptyParts); });
    if (parts.size() == 1) {
        QString path;
        h.step(116, [&] { path = parts.first(); });
        h.step(118, [&] { list_->append(path); });
        return;
    }
    if (!h.test(120, [&] { return parts.size() >= 2; })) {
        return;
    }
    const QString folder = parts.first();
    const qsizetype last = h.loopBound<qsizetype>(124, [&] { return parts.size(); });
    for (qsizetype i = 1; i < last; ++i) {
        QString path;
        h.step(128, [&] { path = folder + u'/' + parts.at(i); });
        h.step(130, [&] { path = foldRootSeparator(path); });
        h.step(132, [&] { list_->append(path); });
    }
}

bool FileListHandlers::appendTree(GuardedHandler& h, const QString& top, const QString& pattern,
                                  bool foldRoot, const WalkLines& lines) {
    QPointer<FileListHandlers> alive(this);
    QStringList folders;
    h.step(lines.start, [&] { folders = {top + u'/'}; });
    const YieldFn yield = yield_;
    h.step(lines.collect, [&] { CollectSubFolders(folders, true, yield); });
    // The walk yielded: the window, and these handlers with it, may be gone.
    if (!alive || !list_) {
        return false;
    }
    for (const QString& entry : std::as_const(folders)) {
        QString folder = entry;
        h.step(lines.strip, [&] { folder.chop(1); });
        QStringList names;  // fresh for each folder, even when listing fails
        h.step(lines.list, [&] { names = ListFiles(folder, pattern); });
        QStringList paths;
        paths.reserve(names.size());
        for (const QString& name : std::as_const(names)) {
            // Office keeps lock files and owner files as "~$name": not workbooks.
            if (name.startsWith(u'~')) {
                continue;
            }
            const QString path = folder + u'/' + name;
            paths << (foldRoot ? foldRootSeparator(path) : path);
        }
        h.step(lines.append, [&] { list_->appendAll(paths); });
    }
    return true;
}

void FileListHandlers::PushButton4_Click() {
    if (frozen()) {
        return;
    }
    GuardedHandler h(kForm1, QStringLiteral("PushButton4_Click"));
    QString answer;
    h.step(100, [&] {
        answer = dialogs()
                     .input({kExtensionPrompt, kAppTitle, QStringLiteral("xl*")})
                     .value_or(QString());
    });
    if (h.test(102, [&] { return answer.isEmpty(); })) {
        return;
    }
    h.step(104, [&] { SaveSetting(settings_keys::kExtension, answer); });
    QString folder;
    h.step(106, [&] { folder = BrowseFolder(owner_, QStringLiteral("Please select folder:")); });
    if (h.test(108, [&] { return folder.isEmpty(); })) {
        return;
    }
    if (frozen()) {  // a run may have started while the dialog was open
        return;
    }
    QPointer<MainFormState> form = form_;
    h.step(110, [&] { form->pointer.set(PointerShape::Hourglass); });
    const WalkLines lines{112, 114, 118, 120, 128};
    if (!appendTree(h, folder, QStringLiteral("*.") + answer, true, lines)) {
        return;
    }
    h.step(132, [&] {
        if (form) {
            form->pointer.set(PointerShape::Arrow);
        }
    });
}

void FileListHandlers::PushButton7_Click() {
    if (frozen()) {
        return;
    }
    GuardedHandler h(kForm1, QStringLiteral("PushButton7_Click"));
    const QString samples = programFolder() + QStringLiteral("/Samples");
    QStringList names;
    h.step(100, [&] { names = ListFiles(samples, QStringLiteral("*.*")); });
    QStringList paths;
    for (const QString& name : std::as_const(names)) {
        paths << samples + u'/' + name;
    }
    h.step(104, [&] { list_->appendAll(paths); });
    Answer answer = Answer::No;
    h.step(106, [&] {
        answer = dialogs().message(
            {kOpenSamplesQuestion, kAppTitle, Buttons::YesNo, Icon::None, Answer::Yes});
    });
    if (answer == Answer::Yes) {
        // The desktop's opener may take seconds to find that nothing can show
        // folders; its verdict comes when it ends, and the window stays live
        // meanwhile.
        const QString folder = samples + u'/';
        h.step(108, [&] {
            dialogs().openInShell(folder, [folder](bool opened) {
                if (!opened) {
                    showMessage(kSamplesNotOpened.arg(folder), Buttons::Ok, Icon::Information);
                }
            });
        });
    }
}

void FileListHandlers::ListView1_OLEDragDrop(const QStringList& paths) {
    if (frozen()) {
        return;
    }
    GuardedHandler h(kForm1, QStringLiteral("ListView1_OLEDragDrop"));
    const WalkLines lines{108, 110, 114, 116, 122};
    for (const QString& path : paths) {
        bool folder = false;
        // A path we cannot look at is reported and left out; the rest of the
        // drop goes on.
        if (!h.step(104, [&] { folder = isWalkableFolder(path); })) {
            continue;
        }
        if (folder) {
            // Some drag sources name a folder with a trailing "/"; the paths
            // built below it must not depend on that.
            const QString top = withoutTrailingSlashes(path);
            if (!appendTree(h, top, QStringLiteral("*.*"), false, lines)) {
                return;
            }
        } else {
            h.step(128, [&] { list_->append(path); });
        }
    }
}

}  // namespace tess
