#include "files/SaveResults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"

namespace tess {
namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor closed on every path out of the copy.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and says whether the close succeeded: on some file systems
    // (NFS, quotas) a full disk is reported only here.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// The error a step failed with; the copy turns it into the user's message.
struct StepFailed {
    QString what;
    int error;
};

[[noreturn]] void fail(const QString& what, int error = errno) {
    throw StepFailed{what, error};
}

// The mode a new file gets from the process's umask, read without changing it.
mode_t umaskMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return static_cast<mode_t>(0666 & ~mask);
                }
            }
        }
    }
    return 0644;
}

// No wider than the user's workbook: a private input gives a private copy.
// When the workbook is gone, the reduced copy's own (private) mode stands.
mode_t modeFor(const QString& workbook, const struct stat& source) {
    struct stat input {};
    const mode_t limit = ::stat(QFile::encodeName(workbook).constData(), &input) == 0
                             ? input.st_mode
                             : source.st_mode;
    return umaskMode() & limit & 0666;
}

void writeAll(const WriteBytes& write, int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            // A write of nothing without an error is a full disk in disguise.
            fail(QStringLiteral("writing"), done < 0 ? errno : ENOSPC);
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void copyBytes(int from, int to, const WriteBytes& write) {
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), kChunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail(QStringLiteral("reading the reduced copy"));
        }
        if (got == 0) {
            return;
        }
        writeAll(write, to, buffer.get(), static_cast<std::size_t>(got));
    }
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
}

// The rename is durable only once the folder's entry is on disk too.
void syncFolder(const QString& folder) {
    Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder at all (EINVAL); that is no failure.
    if (dir.get() >= 0 && ::fsync(dir.get()) != 0 && errno != EINVAL) {
        fail(QStringLiteral("flushing the folder"));
    }
}

void copyThroughTemporary(const QString& source, const QString& target, const QString& workbook,
                          const WriteBytes& write) {
    Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        fail(QStringLiteral("opening the reduced copy"));
    }
    if (!S_ISREG(st.st_mode)) {
        fail(QStringLiteral("opening the reduced copy"), EINVAL);
    }
    // mkostemp creates exclusively (O_CREAT | O_EXCL), so it never follows or
    // reuses a link or file planted under the temporary name.
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        fail(QStringLiteral("creating a file in the output folder"));
    }
    try {
        if (::fchmod(out.get(), modeFor(workbook, st)) != 0) {
            fail(QStringLiteral("setting its permissions"));
        }
        copyBytes(in.get(), out.get(), write);
        // Some file systems report a full disk only when the data is flushed.
        if (::fsync(out.get()) != 0) {
            fail(QStringLiteral("flushing it to disk"));
        }
        if (!out.close()) {
            fail(QStringLiteral("closing it"));
        }
        // rename replaces a link at target rather than writing through it.
        if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
            fail(QStringLiteral("moving it into place"));
        }
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
    syncFolder(folderOf(target));
}

}  // namespace

QString reducedName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return fileName + QStringLiteral("-reduced");
    }
    return fileName.left(dot) + QStringLiteral("-reduced.") + fileName.mid(dot + 1);
}

void copyReplacing(const QString& source, const QString& target, const QString& workbook,
                   const WriteBytes& write) {
    recordSaveTarget(target);
    try {
        copyThroughTemporary(
            source, target, workbook,
            write ? write : [](int fd, const void* data, std::size_t size) {
                return ::write(fd, data, size);
            });
    } catch (const StepFailed& e) {
        throw Failure(QStringLiteral("Cannot save the reduced copy of %1 as %2 (%3): %4")
                          .arg(workbook, target, e.what, reason(e.error)));
    }
}

}  // namespace tess
