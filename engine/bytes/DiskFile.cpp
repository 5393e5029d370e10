// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/DiskFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "checkedsave/CheckedSave.h"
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
    // The checked save's own write loop, so that this file meets every fault
    // planted in its system calls and retries short writes as it does.
    checkedsave::TemporaryFile file(fd_);
    file.seek(position_);
    try {
        file.write(data, size);
    } catch (const checkedsave::SaveError& e) {
        throw EngineError(ErrorKind::WriteFailed, systemReason(e.error()));
    }
    position_ = file.tell();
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
