// SPDX-License-Identifier: Apache-2.0
#include "cli/ListedWorkbooks.h"

#include "kernel/Failure.h"
#include "kernel/FileSystem.h"

namespace tess::cli {

// A folder's workbooks are queued in found_ and handed out one per call before the next list name
// is read; a name that is no folder is returned as it is.
std::optional<QString> ListedPaths::next() {
    while (found_.empty()) {
        if (ended_) {
            return std::nullopt;
        }
        std::optional<QString> name;
        try {
            // A failing read leaves name empty, so the list is treated as ended below, though
            // problems_ makes the run fail.
            name = names_.next();
        } catch (const Failure& e) {
            // What was read so far is still reduced; the run fails.
            notice_(e.description(), true);
            problems_ = true;
        }
        if (!name) {
            ended_ = true;
            return std::nullopt;
        }
        if (!isFolder(*name)) {
            return name;
        }
        QStringList problems, skipped;
        const QStringList found = collectWorkbooks({*name}, problems, skipped);
        for (const QString& problem : std::as_const(problems)) {
            notice_(problem, true);
            problems_ = true;
        }
        for (const QString& note : std::as_const(skipped)) {
            notice_(note, false);
        }
        // A folder holding no workbook leaves found_ empty, so the loop goes on to the next name.
        found_.assign(found.begin(), found.end());
    }
    QString path = std::move(found_.front());
    found_.pop_front();
    return path;
}

std::optional<PlannedWorkbook> ListedWorkbooks::next() {
    // Checked before each path is taken; leftUnread_ lets the caller tell a cancelled run from a
    // list read to its end.
    if (cancel_.load()) {
        leftUnread_ = true;
        return std::nullopt;
    }
    const std::optional<QString> path = paths_.next();
    if (!path) {
        return std::nullopt;
    }
    // The planner's own settings are replaced by the run's settings.
    PlannedWorkbook planned = planner_.plan(*path);
    planned.settings = settings_;
    ++taken_;
    return planned;
}

}  // namespace tess::cli
