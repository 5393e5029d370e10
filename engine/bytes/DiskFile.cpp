// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/DiskFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "checkedsave/SystemCalls.h"
#include "engine/core/EngineError.h"

namespace engine {

std::string systemReason(int error) {
    return std::strerror(error);
}

DiskFile::DiskFile(int fd) : fd_(fd) {}

DiskFile::~DiskFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DiskFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Through the checked save's calls, so that a failing or short
        // write planted there reaches this file as well.
        const ssize_t done =
            checkedsave::systemCalls().pwrite(fd_, bytes, size, static_cast<off_t>(position_));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            // A write of nothing with no error is a full disk in disguise.
            throw EngineError(ErrorKind::WriteFailed, systemReason(done < 0 ? errno : ENOSPC));
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
        position_ += static_cast<std::uint64_t>(done);
    }
}

void DiskFile::seek(std::uint64_t offset) {
    position_ = offset;
}

void DiskFile::finish() {
    // Some file systems report a full disk only when the data is flushed.
    if (checkedsave::systemCalls().fsync(fd_) != 0) {
        throw EngineError(ErrorKind::WriteFailed, systemReason(errno));
    }
    const int fd = fd_;
    fd_ = -1;
    if (checkedsave::systemCalls().close(fd) != 0) {
        throw EngineError(ErrorKind::WriteFailed, systemReason(errno));
    }
}

}  // namespace engine
