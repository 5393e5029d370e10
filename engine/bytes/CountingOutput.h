// SPDX-License-Identifier: Apache-2.0
// An output that counts the bytes instead of keeping them: for measuring
// what a save would write without writing it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/bytes/OutputFile.h"

namespace engine {

class CountingOutput : public OutputFile {
  public:
    void write(const void*, std::size_t size) override {
        at_ += size;
        end_ = std::max(end_, at_);
    }
    void seek(std::uint64_t offset) override { at_ = offset; }
    std::uint64_t tell() const override { return at_; }
    // The size the file would have: writes after a seek back do not add to it.
    std::uint64_t end() const { return end_; }

  private:
    std::uint64_t at_ = 0, end_ = 0;
};

}  // namespace engine
