// SPDX-License-Identifier: Apache-2.0
#include "files/TempWorkbookRegistry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <memory>
#include <mutex>

#include "kernel/NativeName.h"

namespace tess {
namespace {

const QString kRecordPrefix = QStringLiteral("tessaline-run-");
constexpr char kWorkbook = 'T';
constexpr char kSaveTarget = 'S';

// A regular file of this user, never a link or someone else's file.
bool isOwnFile(const QString& path) {
    struct stat st {};
    return ::lstat(nativeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::getuid();
}

// NAME.XXXXXX: what mkstemp makes of NAME.XXXXXX.
bool isSaveTemporaryOf(const QString& candidate, const QString& name) {
    if (candidate.size() != name.size() + 7 || !candidate.startsWith(name) ||
        candidate[name.size()] != u'.') {
        return false;
    }
    for (qsizetype i = name.size() + 1; i < candidate.size(); ++i) {
        if (!candidate[i].isLetterOrNumber() || candidate[i].unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

// The names in folder, byte for byte (a workbook's name need not be UTF-8).
QStringList namesIn(const QString& folder) {
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeName(folder).constData()),
                                                  &::closedir);
    if (!dir) {
        return names;
    }
    while (const dirent* e = ::readdir(dir.get())) {
        names << nameFromNative(e->d_name);
    }
    return names;
}

struct Entry {
    char kind;
    QString path;
};

QList<Entry> readRecord(int fd) {
    QFile file;
    QList<Entry> entries;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !file.open(fd, QIODevice::ReadOnly)) {
        return entries;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.size() > 2 && (line[0] == kWorkbook || line[0] == kSaveTarget) && line[1] == ' ') {
            const QString path = nameFromNative(line.mid(2));
            // A relative path names a file in the folder its run was started
            // in, which another run cannot know: such an entry is never acted
            // on, lest it hit a file of the same name in this run's folder.
            if (QDir::isAbsolutePath(path)) {
                entries.append({line[0], path});
            }
        }
    }
    return entries;
}

void removeEntry(const Entry& entry, const QSet<QString>& live, QStringList& removed) {
    if (live.contains(entry.path)) {
        return;
    }
    const auto remove = [&](const QString& path) {
        if (isOwnFile(path) && ::unlink(nativeName(path).constData()) == 0) {
            removed << path;
        }
    };
    if (entry.kind == kWorkbook) {
        remove(entry.path);
    }
    const QFileInfo info(entry.path);  // taken apart only, never opened
    const QString name = info.fileName();
    for (const QString& sibling : namesIn(info.path())) {
        if (isSaveTemporaryOf(sibling, name)) {
            remove(info.path() + u'/' + sibling);
        }
    }
}

// This process's record, created on first use and removed at its end.
class RunRecord {
  public:
    RunRecord() {
        const QString folder = QDir::tempPath();
        removeLeftoversOfEndedRuns(folder);
        // Locked under a name no cleanup looks at, then given its name: a
        // cleanup never sees this run's record unlocked and takes it for an
        // ended run's.
        QByteArray fresh = QFile::encodeName(folder + QStringLiteral("/tessaline-new-")) + "XXXXXX";
        const int fd = ::mkostemp(fresh.data(), O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
                QByteArray name = QFile::encodeName(folder + u'/' + kRecordPrefix) + "XXXXXX";
                const int probe = ::mkstemp(name.data());  // draws a free name
                if (probe < 0) {
                    break;
                }
                ::close(probe);
                ::unlink(name.constData());
                if (::link(fresh.constData(), name.constData()) == 0) {
                    path_ = name;
                    fd_ = fd;
                }
            }
        }
        ::unlink(fresh.constData());
        if (fd_ < 0) {
            ::close(fd);
        }
    }

    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    void add(char kind, const QString& path) {
        if (fd_ < 0) {
            return;  // no record: a killed run leaves this file, nothing worse
        }
        // Absolute, so a later run started elsewhere finds the same file.
        const QByteArray line = QByteArray(1, kind) + ' ' +
                                nativeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())) +
                                '\n';
        // O_APPEND writes one line at a time; a short write leaves a line
        // the reader skips.
        [[maybe_unused]] const ssize_t written = ::write(fd_, line.constData(), line.size());
    }

    // What this run recorded and left, then the record: nothing is left for
    // the next run to find.
    void removeRecordedFiles() {
        if (fd_ < 0) {
            return;
        }
        QStringList removed;
        for (const Entry& entry : readRecord(fd_)) {
            removeEntry(entry, {}, removed);
        }
    }

    ~RunRecord() {
        if (fd_ >= 0) {
            ::unlink(path_.constData());
            ::close(fd_);
        }
    }

  private:
    QByteArray path_;
    int fd_ = -1;
};

// The record lives from the first file recorded to the program's end (or
// the process's normal exit); another record begins should files be
// recorded after that end.
struct RecordHolder {
    std::mutex mutex;
    std::unique_ptr<RunRecord> record;
};

RecordHolder& holder() {
    static RecordHolder h;
    return h;
}

void addToRecord(char kind, const QString& path) {
    std::lock_guard lock(holder().mutex);
    if (!holder().record) {
        holder().record = std::make_unique<RunRecord>();
    }
    holder().record->add(kind, path);
}

}  // namespace

void closeRunRecord() {
    std::lock_guard lock(holder().mutex);
    if (holder().record) {
        holder().record->removeRecordedFiles();
        holder().record.reset();
    }
}

void recordTempWorkbook(const QString& path) {
    addToRecord(kWorkbook, path);
}

void recordSaveTarget(const QString& target) {
    addToRecord(kSaveTarget, target);
}

QStringList removeLeftoversOfEndedRuns(const QString& folder) {
    QList<Entry> ended;
    QList<QByteArray> endedRecords;
    QSet<QString> live;
    const QStringList records =
        QDir(folder).entryList({kRecordPrefix + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : records) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0) {
            continue;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        // The lock is held for as long as its run lives, whatever its state.
        const bool ended_ = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const QList<Entry> entries = readRecord(fd);
        for (const Entry& entry : entries) {
            if (ended_) {
                ended.append(entry);
            } else {
                live.insert(entry.path);
            }
        }
        if (ended_) {
            endedRecords.append(path);
        }
        ::close(fd);
    }
    QStringList removed;
    for (const Entry& entry : std::as_const(ended)) {
        removeEntry(entry, live, removed);
    }
    for (const QByteArray& record : std::as_const(endedRecords)) {
        ::unlink(record.constData());
    }
    return removed;
}

}  // namespace tess
