// SPDX-License-Identifier: Apache-2.0
// An output file on disk whose every step is checked: each write to the end
// (short writes and interruptions are retried), then fsync and close. A
// failure at any step is an EngineError(WriteFailed) with the system's
// reason, so a full disk can never pass for a saved workbook.
#pragma once

#include <string>

#include "engine/bytes/OutputFile.h"

namespace engine {

class DiskFile : public OutputFile {
  public:
    // Takes ownership of an open, writable descriptor.
    explicit DiskFile(int fd);
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    void write(const void* data, std::size_t size) override;
    void seek(std::uint64_t offset) override;
    std::uint64_t tell() const override { return position_; }
    using OutputFile::write;

    // Flushes the bytes to the disk and closes the file.
    void finish();

  private:
    int fd_;
    std::uint64_t position_ = 0;
};

// "No space left on device": the system's text for errno.
std::string systemReason(int error);

}  // namespace engine
