// SPDX-License-Identifier: Apache-2.0
// The dialog seam on real Qt dialogs: message and input boxes, the file-open
// and folder dialogs, and the desktop's opener for folders and web addresses.
#pragma once

#include <QStringList>

#include "kernel/Dialogs.h"

namespace tess {

class QtDialogs : public Dialogs {
  public:
    Answer message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    QString openFiles(const FileOpenRequest& request) override;
    QString browseFolder(QObject* owner, const QString& instruction) override;
    bool openInShell(const QString& pathOrUrl) override;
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
