// SPDX-License-Identifier: Apache-2.0
#include "filelist/FolderWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "filelist/FilePattern.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "kernel/NativeName.h"

namespace tess {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// An entry of one folder: its name and whether it is a folder or a regular
// file once links are followed. Anything else (devices, pipes, sockets, broken
// links) is neither: opening a pipe as a workbook would block the program.
struct Entry {
    QString name;
    bool folder = false;
    bool file = false;
};

void sortByName(std::vector<Entry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return nameOrderLess(a.name, b.name); });
}

// Reads the entries of folder; returns 0, or the errno of a folder that
// cannot be opened.
int readEntries(const QString& folder, std::vector<Entry>& out, const YieldFn* yield) {
    DirHandle dir(opendir(nativeName(folder).constData()));
    if (!dir) {
        // When opendir fails without setting errno, EIO is returned instead, so the caller still
        // gets a nonzero code and can tell the failure from success.
        return errno != 0 ? errno : EIO;
    }
    // The yield runs once before reading and again for each entry, so a folder with many entries
    // does not stall the window between calls.
    if (yield) {
        (*yield)();
    }
    const int fd = dirfd(dir.get());
    while (const dirent* e = readdir(dir.get())) {
        if (yield) {
            (*yield)();
        }
        // Skipping "." and ".." keeps the walk from entering the folder itself or climbing back to
        // its parent.
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        // Byte for byte, so a name that is not UTF-8 can still be opened.
        Entry entry{nameFromNative(e->d_name)};
        unsigned char type = e->d_type;
        // Links, and entries whose type the file system leaves unknown, are checked with fstatat
        // relative to the open folder with flags 0, which follows links. A broken link fails the
        // call and ends up as neither folder nor file.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st {};
            type = fstatat(fd, e->d_name, &st, 0) != 0 ? DT_UNKNOWN
                   : S_ISDIR(st.st_mode)               ? DT_DIR
                   : S_ISREG(st.st_mode)               ? DT_REG
                                                       : DT_UNKNOWN;
        }
        entry.folder = type == DT_DIR;
        entry.file = type == DT_REG;
        out.push_back(std::move(entry));
    }
    sortByName(out);
    return 0;
}

// Names starting with "." and names containing "?" are never listed or entered by
// CollectSubFolders.
bool enterable(const QString& name) {
    return !name.startsWith(u'.') && !name.contains(u'?');
}

// Identity of a folder on disk, to enter each folder once however it is reached.
using FolderId = std::pair<dev_t, ino_t>;

// stat follows links, so a link to a folder gets its target's identity. When stat fails this
// returns false, and callers then enter the path without checking whether it was seen.
bool folderId(const QString& path, FolderId& id) {
    struct stat st {};
    if (stat(nativeName(path).constData(), &st) != 0) {
        return false;
    }
    id = {st.st_dev, st.st_ino};
    return true;
}

QString withoutTrailingSeparator(const QString& folder) {
    // The size check keeps the root "/" as it is; "/data/" becomes "/data".
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// Only the first failure is named. Three failures give, for example, "Cannot read 3 folders, among
// them /a: Permission denied. Their files are not listed."
QString unreadableMessage(const QStringList& failures) {
    if (failures.size() == 1) {
        return QStringLiteral("Cannot read the folder %1. Its files are not listed.")
            .arg(failures.first());
    }
    return QStringLiteral("Cannot read %1 folders, among them %2. Their files are not listed.")
        .arg(failures.size())
        .arg(failures.first());
}

}  // namespace

void CollectSubFolders(QStringList& folders, bool descend, const YieldFn& yield) {
    // The starting folders are seeded into seen, so a link leading back to one of them is not
    // entered again.
    std::set<FolderId> seen;
    QStringList level;
    for (const QString& f : std::as_const(folders)) {
        FolderId id;
        // A starting folder that cannot be stat'ed is still walked; if it cannot be read,
        // readEntries reports that and it lands in failures.
        if (folderId(f, id)) {
            seen.insert(id);
        }
        level << f;
    }
    QStringList failures;
    QStringList found;
    std::vector<Entry> entries;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& parent : std::as_const(level)) {
            entries.clear();
            // An unreadable folder adds an entry such as "/data/x: Permission denied" and is
            // skipped; the rest of the level is still read.
            if (const int error = readEntries(parent, entries, &yield)) {
                failures << withoutTrailingSeparator(parent) + QStringLiteral(": ") +
                                QString::fromLocal8Bit(std::strerror(error));
                continue;
            }
            for (const Entry& e : entries) {
                if (!e.folder || !enterable(e.name)) {
                    continue;
                }
                const QString path = parent + e.name + u'/';
                FolderId id;
                // insert(...).second is false when this identity was already reached, as through a
                // linked loop.
                if (folderId(path, id) && !seen.insert(id).second) {
                    continue;
                }
                next << path;
            }
        }
        found << next;
        // With descend false the level is emptied after the first pass, so only direct children
        // are collected.
        level = descend ? std::move(next) : QStringList();
    }
    // The new folders are appended only after the whole walk, in level order, and before any
    // throw, so the caller keeps everything found.
    for (const QString& f : std::as_const(found)) {
        yield();
        folders << f;
    }
    if (!failures.isEmpty()) {
        throw Failure(errors::Kind::CannotRead, unreadableMessage(failures));
    }
}

QStringList ListFiles(const QString& folder, const QString& pattern) {
    const QString dir = withTrailingSlash(folder);
    std::vector<Entry> entries;
    // An unreadable folder gives an empty list, the same as a folder with no matches.
    if (readEntries(dir, entries, nullptr) != 0) {
        return {};
    }
    const FilePattern match(pattern);
    QStringList names;
    for (const Entry& e : entries) {
        // Only entries that are regular files once links are followed are tested; folders, pipes,
        // devices and broken links are never returned.
        if (e.file && match.matches(e.name)) {
            names << e.name;
        }
    }
    return names;
}

QString foldRootSeparator(const QString& path) {
    // Only a leading "//" is folded: "//book.xls" becomes "/book.xls", and later doubled
    // separators stay.
    return path.startsWith(QStringLiteral("//")) ? path.mid(1) : path;
}

}  // namespace tess
