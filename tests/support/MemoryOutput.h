// SPDX-License-Identifier: Apache-2.0
// An output file kept in memory, for tests that look at what a writer wrote
// without a disk. Faults are planted at the system calls instead (FaultySave),
// where every write of the program passes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/bytes/OutputFile.h"

namespace tess::test {

class MemoryOutput : public engine::OutputFile {
  public:
    void write(const void* data, std::size_t size) override {
        if (bytes_.size() < position_ + size) {
            bytes_.resize(static_cast<std::size_t>(position_ + size));
        }
        bytes_.replace(static_cast<std::size_t>(position_), size, static_cast<const char*>(data),
                       size);
        position_ += size;
    }
    void seek(std::uint64_t offset) override { position_ = offset; }
    std::uint64_t tell() const override { return position_; }
    using engine::OutputFile::write;

    const std::string& bytes() const { return bytes_; }
    std::string takeBytes() { return std::move(bytes_); }

  private:
    std::uint64_t position_ = 0;
    std::string bytes_;
};

}  // namespace tess::test
