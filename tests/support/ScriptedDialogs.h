// SPDX-License-Identifier: Apache-2.0
// A dialog seam for tests: records every request and answers from a script.
// Installed for its lifetime; the previous seam comes back afterwards.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "kernel/Dialogs.h"

namespace tess::test {

class ScriptedDialogs : public Dialogs {
  public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers, used in order; when a queue is empty the default answer is
    // given: Ok / Cancel for messages, Cancel for input and dialogs.
    std::deque<Answer> messageAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> openFilesAnswers;
    std::deque<QString> browseAnswers;

    // What was asked, in order.
    std::vector<MessageRequest> messages;
    std::vector<InputRequest> inputs;
    std::vector<FileOpenRequest> fileDialogs;
    QStringList browseInstructions;
    QStringList browseStartFolders;
    std::vector<QObject*> browseOwners;
    QStringList shellOpened;
    // What openInShell answers: whether the desktop could open it. At once,
    // or, when shellAnswersLater, only when the test calls answerShell (an
    // opener that takes its time to give up).
    bool shellOpens = true;
    bool shellAnswersLater = false;
    // Gives every verdict held back so far; returns how many there were.
    int answerShell(bool opened);

    // The texts of the messages shown, for short assertions.
    QStringList messageTexts() const;

    Answer message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    QString openFiles(const FileOpenRequest& request) override;
    QString browseFolder(QObject* owner, const QString& instruction,
                         const QString& startFolder) override;
    void openInShell(const QString& pathOrUrl, ShellVerdict verdict) override;

  private:
    Dialogs* previous_;
    std::vector<ShellVerdict> heldVerdicts_;
};

}  // namespace tess::test
