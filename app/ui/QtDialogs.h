// SPDX-License-Identifier: Apache-2.0
// The dialog seam on real Qt dialogs: message and input boxes, the file-open
// and folder dialogs, and the desktop's opener for folders and web addresses.
#pragma once

#include <QStringList>
#include <utility>

#include "kernel/Dialogs.h"

namespace tess {

class QtDialogs : public Dialogs {
  public:
    // folderOpener: the program that shows a folder on the desktop, given
    // its path; empty: the desktop's own (xdg-open) where it is installed.
    explicit QtDialogs(QString folderOpener = {}) : folderOpener_(std::move(folderOpener)) {}

    Answer message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    QString openFiles(const FileOpenRequest& request) override;
    QString browseFolder(QObject* owner, const QString& instruction,
                         const QString& startFolder) override;
    void openInShell(const QString& pathOrUrl, ShellVerdict verdict) override;

  private:
    QString folderOpener_;
};

// "Description|pattern|..." pairs as Qt name filters. Patterns match without
// regard to case, as names do on the systems workbooks come from.
QStringList qtNameFilters(const QString& filter);

// The chosen files in the dialog's result format: "" for none, one full path,
// or the folder then each name, separated by NUL characters.
QString joinChosenFiles(const QStringList& paths);

// Message text as a box displays it: lone carriage returns become line ends.
QString displayLineBreaks(const QString& text);

}  // namespace tess
