// SPDX-License-Identifier: Apache-2.0
#include "app/ui/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "kernel/FileSystem.h"

namespace tess {
namespace {

constexpr quint32 kAllowMultiSelect = 0x200;
// Room in a title bar for its icon and its three buttons, in pixels.
constexpr int kTitleBarRoom = 150;

// Qt's own dialog lets several files be chosen only when they all exist, but
// a name typed by hand is to be taken unchanged whether or not such a file
// exists (the program lists it and reports it when it is reduced). Typed
// names that are not folders are therefore accepted as they are; folders
// still open in the dialog. Platform (native) dialogs apply their own rules.
//
// Qt also disables its Open button for a name that names no file, while
// Enter takes it: the button is kept enabled for any typed name, so clicking
// it does what Enter does.
class OpenFilesDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == openButton_ && event->type() == QEvent::EnabledChange) {
            keepOpenForTypedName();
        }
        return QFileDialog::eventFilter(watched, event);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        const bool anyMissing = std::any_of(files.begin(), files.end(),
                                            [](const QString& f) { return !QFileInfo::exists(f); });
        const bool anyFolder = std::any_of(files.begin(), files.end(),
                                           [](const QString& f) { return QFileInfo(f).isDir(); });
        if (fileMode() == ExistingFiles && anyMissing && !anyFolder) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (openButton_ || fileMode() != ExistingFiles) {
            return;
        }
        nameEdit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        openButton_ = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!nameEdit_ || !openButton_) {
            return;  // a platform dialog: its own rules
        }
        // Qt weighs the name on every change (this runs after it) and again
        // whenever the folder's listing changes (the filter sees that).
        connect(nameEdit_, &QLineEdit::textChanged, this, [this] { keepOpenForTypedName(); });
        openButton_->installEventFilter(this);
        keepOpenForTypedName();
    }

  private:
    bool nameTyped() const { return nameEdit_ && !nameEdit_->text().trimmed().isEmpty(); }
    void keepOpenForTypedName() {
        if (openButton_ && !openButton_->isEnabled() && nameTyped()) {
            openButton_->setEnabled(true);
        }
    }

    QPointer<QLineEdit> nameEdit_;
    QPointer<QPushButton> openButton_;
};

// Short texts make narrow boxes, and the window manager then cuts the title
// to "T…e": the box is kept wide enough for its title beside the title bar's
// icon and buttons.
void keepTitleVisible(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        return;
    }
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 3 / 2 + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Runs the folder opener and tells its verdict when it ends, however long
// that takes: without a file manager the desktop's opener may search for
// seconds before it gives up with a failure status, and a started file
// manager may keep it waiting until it closes. The window stays live
// meanwhile.
void openWithDesktop(const QString& opener, const QString& path,
                     const Dialogs::ShellVerdict& verdict) {
    const auto tell = [verdict](bool opened) {
        if (verdict) {
            verdict(opened);
        }
    };
    const QString program =
        opener.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : opener;
    if (program.isEmpty()) {
        tell(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
        return;
    }
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         tell(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             tell(false);
                         }
                     });
    process->start(program, {path});
}

QMessageBox::StandardButtons standardButtons(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Icon i) {
    switch (i) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(Answer a) {
    switch (a) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Cancel:
            return QMessageBox::Cancel;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A box closed without a button (Escape, the title bar) counts as its most
// cautious answer.
Answer closedAnswer(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
            return Answer::Cancel;
    }
    return Answer::Cancel;
}

Answer answerOf(int pressed, Buttons buttons) {
    switch (pressed) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return closedAnswer(buttons);
    }
}

QString orAppTitle(const QString& title) {
    return title.isEmpty() ? kAppTitle : title;
}

// "*.xl*" becomes "*.[xX][lL]*": Qt's name filters follow the file system's
// case rules, and on Linux those would hide BOOK.XLS.
QString caseless(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            out += u'[' + QString(c.toLower()) + QString(c.toUpper()) + u']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString displayLineBreaks(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns << caseless(p.trimmed());
        }
        if (!patterns.isEmpty()) {
            filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
        }
    }
    return filters;
}

QString joinChosenFiles(const QStringList& paths) {
    if (paths.size() <= 1) {
        return paths.value(0);
    }
    const QString folder = withoutTrailingSlashes(QFileInfo(paths.first()).absolutePath());
    QStringList parts{folder};
    const QDir dir(folder);
    for (const QString& p : paths) {
        parts << dir.relativeFilePath(p);
    }
    return parts.join(QChar(u'\0'));
}

Answer QtDialogs::message(const MessageRequest& request) {
    QMessageBox box(boxIcon(request.icon), orAppTitle(request.title),
                    displayLineBreaks(request.text), standardButtons(request.buttons),
                    QApplication::activeWindow());
    // Paths and descriptions are shown as written, never read as markup.
    box.setTextFormat(Qt::PlainText);
    keepTitleVisible(box);
    if (request.defaultButton) {
        box.setDefaultButton(standardButton(*request.defaultButton));
    }
    return answerOf(box.exec(), request.buttons);
}

std::optional<QString> QtDialogs::input(const InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), orAppTitle(request.title), displayLineBreaks(request.prompt),
        QLineEdit::Normal, request.defaultText, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

QString QtDialogs::openFiles(const FileOpenRequest& request) {
    OpenFilesDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((request.flags & kAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                           : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtNameFilters(request.filter));
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return joinChosenFiles(dialog.selectedFiles());
}

QString QtDialogs::browseFolder(QObject* owner, const QString& instruction,
                                const QString& startFolder) {
    auto* parent = qobject_cast<QWidget*>(owner);
    const QString folder = QFileDialog::getExistingDirectory(
        parent ? parent : QApplication::activeWindow(), instruction,
        startFolder.isEmpty() ? QDir::homePath() : startFolder, QFileDialog::ShowDirsOnly);
    return withoutTrailingSlashes(folder);
}

void QtDialogs::openInShell(const QString& pathOrUrl, ShellVerdict verdict) {
    const QUrl url(pathOrUrl);
    if (url.isValid() && url.scheme().size() > 1) {
        const bool opened = QDesktopServices::openUrl(url);
        if (verdict) {
            verdict(opened);
        }
        return;
    }
    openWithDesktop(folderOpener_, pathOrUrl, verdict);
}

}  // namespace tess
