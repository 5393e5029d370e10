// SPDX-License-Identifier: Apache-2.0
// The system calls behind a checked save. Tests replace them to make one step
// fail as a failing disk would; the program never does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace checkedsave {

struct SystemCalls {
    std::function<ssize_t(int fd, const void* data, std::size_t size, off_t offset)> pwrite;
    // Reading the file a copy is made of.
    std::function<ssize_t(int fd, void* data, std::size_t size)> read;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(int folderFd)> syncFolder;
};

// The calls in use: the system's own unless a test replaced them.
const SystemCalls& systemCalls();
SystemCalls realSystemCalls();

// Replaces the calls for its lifetime; only while no save is under way.
class ReplacedSystemCalls {
  public:
    explicit ReplacedSystemCalls(SystemCalls calls);
    ~ReplacedSystemCalls();
    ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
    ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;

  private:
    SystemCalls previous_;
};

}  // namespace checkedsave
