#include "WorkbookPlan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "SaveResults.h"

namespace tess::cli {
namespace {

QStringList workbooksBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.xl*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().startsWith(u'~')) {
            found << path;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// One spelling per file, so "a/../b.xlsx" and "b.xlsx" meet.
QString identity(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

QStringList collectWorkbooks(const QStringList& paths) {
    QStringList workbooks;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            workbooks << workbooksBelow(path);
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
        PlannedWorkbook item{input, joinFolder(folder, reducedName(info.fileName())), {}};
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
