// SPDX-License-Identifier: Apache-2.0
// The one seam through which the program asks the user anything or hands work
// to the desktop shell. The Qt implementation is installed at start-up; tests
// install a scripted one that records what was asked and answers as told.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tess {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    std::optional<Answer> defaultButton;  // none: the toolkit's default
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

// Settings of the file-open dialog, as the click handler sets them.
struct FileOpenRequest {
    QString title;
    QString filter;        // "Description|pattern|" pairs
    quint32 flags = 0;     // OFN_* flags
    int maxChars = 30000;  // room for the returned names
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Modal message box; returns the button pressed.
    virtual Answer message(const MessageRequest& request) = 0;
    // Modal input box; nullopt on Cancel.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
    // File-open dialog. Returns "" on Cancel; one full path; or, for several
    // files, the folder, NUL, name, NUL, name ... with no NUL at the end.
    virtual QString openFiles(const FileOpenRequest& request) = 0;
    // Folder browse, modal over owner, opening at startFolder (the user's
    // home folder when empty). Returns the folder without a trailing "/"
    // (the root stays "/"), or "" on Cancel.
    virtual QString browseFolder(QObject* owner, const QString& instruction,
                                 const QString& startFolder = {}) = 0;
    // Opens a folder or a web address in the desktop shell, without waiting
    // for it to be shown. `verdict`, when given, hears whether it could be
    // opened (false: no file manager, no browser) once the desktop has said
    // so: before this returns, or later from the event loop, since the
    // desktop's opener may take seconds to give up.
    using ShellVerdict = std::function<void(bool opened)>;
    virtual void openInShell(const QString& pathOrUrl, ShellVerdict verdict = {}) = 0;
};

// The installed implementation. Never null once the program (or a test) has
// installed one; calling it before that throws Failure.
Dialogs& dialogs();
// Installs d (not owned) and returns the previous one.
Dialogs* setDialogs(Dialogs* d);

// Convenience: a message box titled with the program's title.
Answer showMessage(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None);

inline const QString kAppTitle = QStringLiteral("Tessaline");

}  // namespace tess
