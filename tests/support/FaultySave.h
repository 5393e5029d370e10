// SPDX-License-Identifier: Apache-2.0
// The one fault-injecting writer of the tests: for as long as it lives, every
// write in the process (the checked save's and every file the engine writes
// on the way, such as a temporary package) fails at the step it is told to,
// as a failing disk would (a full disk part way through, a write of nothing,
// a flush, close, rename or folder flush refused), or takes writes only in
// part. Any front end under test meets the fault through the same system
// calls as the real disk's.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "checkedsave/CheckedSave.h"
#include "checkedsave/SystemCalls.h"

namespace tess::test {

class FaultySave {
  public:
    static constexpr std::uint64_t kNever = UINT64_MAX;

    // Writes go through until `budget` bytes are out, then fail with `error`
    // (ENOSPC, EFBIG), or return 0 when `error` is 0. offered() counts every
    // byte asked to be written, the refused ones too, so that kNever learns
    // how many bytes a whole save writes.
    static FaultySave writesFailAfter(std::uint64_t budget, int error = ENOSPC) {
        FaultySave fault(checkedsave::Step::Write, error);
        auto left = std::make_shared<std::uint64_t>(budget);
        fault.calls_.pwrite = [left, error, offered = fault.offered_](int fd, const void* data,
                                                                      std::size_t size,
                                                                      off_t offset) -> ssize_t {
            *offered += size;
            if (*left == 0) {
                errno = error;
                return error == 0 ? 0 : -1;
            }
            const ssize_t done = ::pwrite(fd, data, std::min<std::uint64_t>(size, *left), offset);
            if (done > 0) {
                *left -= static_cast<std::uint64_t>(done);
            }
            return done;
        };
        return fault;
    }

    // Writes to files below `folder` fail with a full disk, all others go
    // through: a disk filling up under one folder (the temporary one, say)
    // while the output's has room.
    static FaultySave writesFailIn(const std::string& folder) {
        FaultySave fault(checkedsave::Step::Write, ENOSPC);
        fault.calls_.pwrite = [folder, offered = fault.offered_](int fd, const void* data,
                                                                 std::size_t size,
                                                                 off_t offset) -> ssize_t {
            if (pathOf(fd).starts_with(folder + "/")) {
                *offered += size;
                errno = ENOSPC;
                return -1;
            }
            return ::pwrite(fd, data, size, offset);
        };
        return fault;
    }

    // Every write takes at most `most` bytes, as a system may when a signal
    // comes or a pipe or network file system is slow: nothing fails, and a
    // writer that does not carry on from where a write stopped loses bytes.
    static FaultySave shortWrites(std::size_t most) {
        FaultySave fault(checkedsave::Step::Write, 0);
        fault.calls_.pwrite = [most](int fd, const void* data, std::size_t size, off_t offset) {
            return ::pwrite(fd, data, std::min(size, most), offset);
        };
        return fault;
    }

    // One of ReadSource, Flush, Close, Rename, SyncFolder fails with `error`.
    static FaultySave stepFails(checkedsave::Step step, int error = EIO) {
        FaultySave fault(step, error);
        switch (step) {
            case checkedsave::Step::ReadSource:
                fault.calls_.read = [error](int, void*, std::size_t) -> ssize_t {
                    errno = error;
                    return -1;
                };
                break;
            case checkedsave::Step::Flush:
                fault.calls_.fsync = [error](int) {
                    errno = error;
                    return -1;
                };
                break;
            case checkedsave::Step::Close:
                fault.calls_.close = [error](int fd) {
                    ::close(fd);  // the descriptor is gone after a failed close too
                    errno = error;
                    return -1;
                };
                break;
            case checkedsave::Step::Rename:
                fault.calls_.rename = [error](const char*, const char*) {
                    errno = error;
                    return -1;
                };
                break;
            case checkedsave::Step::SyncFolder:
                fault.calls_.syncFolder = [error](int) {
                    errno = error;
                    return -1;
                };
                break;
            default:
                break;
        }
        return fault;
    }

    // Installs the fault until the returned guard goes.
    std::unique_ptr<checkedsave::ReplacedSystemCalls> install() const {
        return std::make_unique<checkedsave::ReplacedSystemCalls>(calls_);
    }

    checkedsave::Step step() const { return step_; }
    int error() const { return error_; }
    // The bytes the failing writes were asked for (all writes for writesFailAfter).
    std::uint64_t offered() const { return *offered_; }

  private:
    FaultySave(checkedsave::Step step, int error)
        : calls_(checkedsave::realSystemCalls()), step_(step), error_(error) {}

    // The file an open descriptor writes to, as the system names it.
    static std::string pathOf(int fd) {
        std::string path(4096, '\0');
        const ssize_t size =
            ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
        path.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        return path;
    }

    checkedsave::SystemCalls calls_;
    std::shared_ptr<std::uint64_t> offered_ = std::make_shared<std::uint64_t>(0);
    checkedsave::Step step_;
    int error_;
};

}  // namespace tess::test
