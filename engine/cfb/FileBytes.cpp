// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/EngineError.h"

namespace engine::cfb {

namespace {

[[noreturn]] void cannotRead(int error) {
    throw EngineError(ErrorKind::DamagedPackage,
                      std::string("cannot read the file: ") + std::strerror(error));
}

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

std::shared_ptr<const FileBytes> FileBytes::ofString(std::string bytes) {
    std::shared_ptr<FileBytes> held(new FileBytes);
    held->string_ = std::move(bytes);
    held->view_ = held->string_;
    return held;
}

std::shared_ptr<const FileBytes> FileBytes::ofFile(const std::string& path) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        cannotRead(errno);
    }
    std::shared_ptr<FileBytes> held(new FileBytes);
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size == 0) {
        return held;
    }
    // Populating the pages in one call costs a fraction of faulting them in one by one as a
    // string would, which dominates reading a large file.
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) {
        cannotRead(errno);
    }
    held->memory_ = memory;
    held->memorySize_ = size;
    auto* bytes = static_cast<char*>(memory);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            cannotRead(errno);
        }
        if (n == 0) {
            break;  // shortened since fstat: what was read is the file
        }
        done += static_cast<std::size_t>(n);
    }
    held->view_ = std::string_view(bytes, done);
    return held;
}

FileBytes::~FileBytes() {
    if (memory_) {
        ::munmap(memory_, memorySize_);
    }
}

}  // namespace engine::cfb
