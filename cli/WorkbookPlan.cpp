// SPDX-License-Identifier: Apache-2.0
#include "cli/WorkbookPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "filelist/FolderWalk.h"
#include "files/SaveResults.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"

namespace tess::cli {
namespace {

// NAME-reduced.EXT beside NAME.EXT is a reduced copy from an earlier run:
// reducing it again would fail (its output is another input's) and it is
// replaced anyway.
QStringList leaveOutEarlierOutputs(const QStringList& found, QStringList& skipped) {
    QSet<QString> outputs;
    for (const QString& path : found) {
        const QFileInfo info(path);
        outputs.insert(joinPath(info.path(), reducedName(info.fileName())));
    }
    QStringList kept;
    for (const QString& path : found) {
        if (outputs.contains(path)) {
            skipped << QStringLiteral(
                           "Skipped %1: a reduced copy from an earlier run, which this "
                           "run replaces")
                           .arg(path);
        } else {
            kept << path;
        }
    }
    return kept;
}

// Walks the folder as adding a folder in the window does: subfolders level by
// level, hidden folders left out, linked loops entered once; in each folder
// the files matching "*.xl*" in name order, hidden files included, "~" names
// (lock files of open workbooks) left out. Unreadable folders go to problems.
QStringList workbooksBelow(const QString& folder, QStringList& problems, QStringList& skipped) {
    QStringList folders{withTrailingSlash(folder)};
    try {
        CollectSubFolders(folders, true, [] {});
    } catch (const Failure& e) {
        problems << e.description();
    }
    // A linked subfolder may lead out of the folder given; its reduced
    // copies would be written there, where nobody asked for them.
    const QString root = realPath(folder);
    QStringList found;
    for (const QString& dir : std::as_const(folders)) {
        const QString real = realPath(dir);
        if (!root.isEmpty() && real != root && !real.startsWith(root + u'/') && root != u'/') {
            skipped << QStringLiteral("Skipped %1: a link leads it outside %2").arg(dir, folder);
            continue;
        }
        for (const QString& name : ListFiles(dir, QStringLiteral("*.xl*"))) {
            if (!name.startsWith(u'~')) {
                found << dir + name;
            }
        }
    }
    return leaveOutEarlierOutputs(found, skipped);
}

bool isSystemFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    for (const QString& system :
         {QStringLiteral("/dev"), QStringLiteral("/proc"), QStringLiteral("/sys")}) {
        if (clean == system || clean.startsWith(system + u'/')) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString fileIdentity(const QString& path) {
    const QString canonical = realPath(path);
    if (!canonical.isEmpty()) {
        return canonical;
    }
    // A file not made yet (an output): its folder's real path, so that it
    // meets the same file named later, once it exists, through a link.
    // QFileInfo only takes the path apart here; it opens nothing.
    const QFileInfo info(path);
    const QString folder = realPath(info.path());
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : joinPath(folder, info.fileName());
}

PlannedWorkbook outputFor(const QString& input, const QString& outputFolder) {
    const QFileInfo info(input);
    const QString folder = outputFolder.isEmpty() ? info.path() : outputFolder;
    PlannedWorkbook item{input, joinPath(folder, reducedName(info.fileName())), {}};
    if (outputFolder.isEmpty() && isSystemFolder(info.absolutePath())) {
        // /dev/stdin and its kind: the copy would go among devices.
        item.error = QStringLiteral(
                         "Cannot write beside %1: its folder holds devices or "
                         "processes, not workbooks (name an output folder with -o)")
                         .arg(input);
    }
    return item;
}

QStringList collectWorkbooks(const QStringList& paths, QStringList& problems,
                             QStringList& skipped) {
    QStringList workbooks;
    for (const QString& path : paths) {
        if (isFolder(path)) {
            workbooks << workbooksBelow(path, problems, skipped);
        } else {
            workbooks << path;
        }
    }
    return workbooks;
}

std::vector<PlannedWorkbook> planOutputs(const QStringList& inputs, const QString& outputFolder) {
    QSet<QString> inputIds;
    for (const QString& input : inputs) {
        inputIds.insert(fileIdentity(input));
    }
    QHash<QString, QString> writers;  // output identity -> the input writing it
    std::vector<PlannedWorkbook> plan;
    plan.reserve(static_cast<std::size_t>(inputs.size()));
    for (const QString& input : inputs) {
        PlannedWorkbook item = outputFor(input, outputFolder);
        if (item.error.isEmpty()) {
            const QString id = fileIdentity(item.output);
            if (inputIds.contains(id)) {
                item.error =
                    QStringLiteral("Cannot write %1: it is one of the inputs").arg(item.output);
            } else if (writers.contains(id)) {
                item.error = QStringLiteral("Cannot write %1: %2 in this run already writes it")
                                 .arg(item.output, writers.value(id));
            } else {
                writers.insert(id, input);
            }
        }
        plan.push_back(item);
    }
    return plan;
}

}  // namespace tess::cli
