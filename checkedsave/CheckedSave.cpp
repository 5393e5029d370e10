// SPDX-License-Identifier: Apache-2.0
#include "checkedsave/CheckedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "checkedsave/SystemCalls.h"

namespace checkedsave {
namespace {

[[noreturn]] void fail(Step step, int error = errno) {
    throw SaveError(step, error);
}

// Closed on every way out of a save.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // On some file systems (NFS, quotas) a full disk is first reported here.
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (systemCalls().close(fd) != 0) {
            fail(Step::Close);
        }
    }

  private:
    int fd_;
};

// The mode a new file gets from the process's umask, read without changing
// it (umask() would change it for every thread for a moment).
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
            return static_cast<mode_t>(0666 & ~mask);
        }
    }
    return 0644;
}

mode_t modeFor(const std::string& target, const std::string& input) {
    struct stat existing {};
    const mode_t wanted = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                              ? existing.st_mode & 0777
                              : newFileMode();
    struct stat opened {};
    return !input.empty() && ::stat(input.c_str(), &opened) == 0 ? wanted & opened.st_mode & 0777
                                                                 : wanted;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The rename lasts a crash only once the folder's entry is on disk too. A
// folder this user may write to but not read cannot be opened to flush, and
// some file systems cannot flush a folder at all (EINVAL): neither is a
// failing disk.
void syncFolder(const std::string& folder) {
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        if (errno != EACCES) {
            fail(Step::SyncFolder);
        }
        return;
    }
    if (systemCalls().syncFolder(dir.get()) != 0 && errno != EINVAL) {
        fail(Step::SyncFolder);
    }
}

}  // namespace

void ignoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

namespace {

errors::Kind kindOf(Step step) {
    return step == Step::OpenSource || step == Step::ReadSource ? errors::Kind::CannotRead
                                                                : errors::Kind::WriteFailed;
}

}  // namespace

SaveError::SaveError(Step step, int error)
    : errors::Error(systemReason(error), kindOf(step), errors::Action::Other, {},
                    systemReason(error), {}),
      step_(step),
      error_(error) {}

std::string systemReason(int error) {
    return std::strerror(error);
}

void TemporaryFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = systemCalls().pwrite(fd_, bytes, size, static_cast<off_t>(position_));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            // A write of nothing with no error is a full disk in disguise.
            fail(Step::Write, done < 0 ? errno : ENOSPC);
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
        position_ += static_cast<std::uint64_t>(done);
    }
}

void saveThrough(const std::string& target, const std::string& input, const Fill& fill) {
    ignoreFileSizeSignal();
    // mkostemp creates exclusively (O_CREAT | O_EXCL): it never follows or
    // reuses a link or file planted under the temporary name.
    std::string temp = target + ".XXXXXX";
    Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        fail(Step::Create);
    }
    try {
        if (::fchmod(out.get(), modeFor(target, input)) != 0) {
            fail(Step::Permissions);
        }
        TemporaryFile file(out.get());
        fill(file);
        // Some file systems report a full disk only when the data is flushed.
        if (systemCalls().fsync(out.get()) != 0) {
            fail(Step::Flush);
        }
        out.close();
        // rename replaces a link at target rather than writing through it.
        if (systemCalls().rename(temp.c_str(), target.c_str()) != 0) {
            fail(Step::Rename);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    syncFolder(folderOf(target));
}

void copyThrough(const std::string& source, const std::string& target, const std::string& input) {
    const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        fail(Step::OpenSource);
    }
    if (!S_ISREG(st.st_mode)) {
        fail(Step::OpenSource, EINVAL);
    }
    saveThrough(target, input, [&](TemporaryFile& file) {
        static constexpr std::size_t kChunk = std::size_t{1} << 20;
        const std::unique_ptr<char[]> buffer(new char[kChunk]);
        for (;;) {
            const ssize_t got = systemCalls().read(in.get(), buffer.get(), kChunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                fail(Step::ReadSource);
            }
            if (got == 0) {
                return;
            }
            file.write(buffer.get(), static_cast<std::size_t>(got));
        }
    });
}

}  // namespace checkedsave
