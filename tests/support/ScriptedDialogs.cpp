// SPDX-License-Identifier: Apache-2.0
#include "tests/support/ScriptedDialogs.h"

#include <utility>

namespace tess::test {
namespace {
// Hands out scripted answers in order: it pops the front of the queue, or returns `fallback` and
// leaves the queue as it is when it is empty, so a test scripts only the answers it cares about.
template <class T>
T take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) {
        return fallback;
    }
    T value = queue.front();
    queue.pop_front();
    return value;
}
}  // namespace

// Installs this object as the dialog seam through setDialogs and keeps what that call returns,
// which the destructor hands back to setDialogs.
ScriptedDialogs::ScriptedDialogs() : previous_(setDialogs(this)) {}
ScriptedDialogs::~ScriptedDialogs() {
    setDialogs(previous_);
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const auto& m : messages) {
        texts << m.text;
    }
    return texts;
}

// The request is recorded before it is answered, so it shows in `messages` even when the default
// is used. The default depends on the buttons: Ok alone gives Ok, any button set with Cancel gives
// Cancel, and any other set gives No. For example, YesNoCancel with an empty queue gives Cancel.
Answer ScriptedDialogs::message(const MessageRequest& request) {
    messages.push_back(request);
    const bool hasCancel =
        request.buttons == Buttons::OkCancel || request.buttons == Buttons::YesNoCancel;
    const Answer fallback = request.buttons == Buttons::Ok ? Answer::Ok
                            : hasCancel                    ? Answer::Cancel
                                                           : Answer::No;
    return take(messageAnswers, fallback);
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& request) {
    inputs.push_back(request);
    // The template argument is spelled out because std::nullopt is not a std::optional<QString>,
    // so T could not be deduced from both arguments.
    return take<std::optional<QString>>(inputAnswers, std::nullopt);
}

QString ScriptedDialogs::openFiles(const FileOpenRequest& request) {
    fileDialogs.push_back(request);
    return take(openFilesAnswers, QString());
}

QString ScriptedDialogs::browseFolder(QObject* owner, const QString& instruction,
                                      const QString& startFolder) {
    browseOwners.push_back(owner);
    browseInstructions << instruction;
    browseStartFolders << startFolder;
    return take(browseAnswers, QString());
}

// The path is always recorded. When shellAnswersLater is set, the verdict is kept for answerShell.
// Otherwise it is called at once with shellOpens. A null verdict is never called.
void ScriptedDialogs::openInShell(const QString& pathOrUrl, ShellVerdict verdict) {
    shellOpened << pathOrUrl;
    if (shellAnswersLater) {
        heldVerdicts_.push_back(std::move(verdict));
    } else if (verdict) {
        verdict(shellOpens);
    }
}

int ScriptedDialogs::answerShell(bool opened) {
    // The held list is emptied before any verdict runs. A verdict that opens the shell again
    // therefore queues for the next answerShell and does not change this loop. The count includes
    // null verdicts.
    const std::vector<ShellVerdict> held = std::exchange(heldVerdicts_, {});
    for (const ShellVerdict& verdict : held) {
        if (verdict) {
            verdict(opened);
        }
    }
    return static_cast<int>(held.size());
}

}  // namespace tess::test
