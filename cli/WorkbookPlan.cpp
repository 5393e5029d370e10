#include "cli/WorkbookPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "filelist/FolderWalk.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "results/SaveResults.h"

namespace tess::cli {
namespace {

// Walks the folder as adding a folder in the window does: subfolders level by
// level, hidden folders left out, linked loops entered once; in each folder
// the files matching "*.xl*" in name order, hidden files included, "~" names
// (lock files of open workbooks) left out. Unreadable folders go to problems.
QStringList workbooksBelow(const QString& folder, QStringList& problems) {
    QStringList folders{withTrailingSlash(folder)};
    try {
        CollectSubFolders(folders, true, [] {});
    } catch (const Failure& e) {
        problems << e.description();
    }
    QStringList found;
    for (const QString& dir : std::as_const(folders)) {
        for (const QString& name : ListFiles(dir, QStringLiteral("*.xl*"))) {
            if (!name.startsWith(u'~')) {
                found << dir + name;
            }
        }
    }
    return found;
}

// One spelling per file, so "a/../b.xlsx" and "b.xlsx" meet.
QString identity(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

QStringList collectWorkbooks(const QStringList& paths, QStringList& problems) {
    QStringList workbooks;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            workbooks << workbooksBelow(path, problems);
        } else {
            workbooks << path;
        }
    }
    return workbooks;
}

std::vector<PlannedWorkbook> planOutputs(const QStringList& inputs, const QString& outputFolder) {
    QSet<QString> inputIds;
    for (const QString& input : inputs) {
        inputIds.insert(identity(input));
    }
    QHash<QString, QString> writers;  // output identity -> the input writing it
    std::vector<PlannedWorkbook> plan;
    plan.reserve(static_cast<std::size_t>(inputs.size()));
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        const QString folder = outputFolder.isEmpty() ? info.path() : outputFolder;
        PlannedWorkbook item{input, joinPath(folder, reducedName(info.fileName())), {}};
        const QString id = identity(item.output);
        if (inputIds.contains(id)) {
            item.error =
                QStringLiteral("Cannot write %1: it is one of the inputs").arg(item.output);
        } else if (writers.contains(id)) {
            item.error = QStringLiteral("Cannot write %1: %2 in this run already writes it")
                             .arg(item.output, writers.value(id));
        } else {
            writers.insert(id, input);
        }
        plan.push_back(item);
    }
    return plan;
}

}  // namespace tess::cli
