// Where a saved workbook's bytes go: every byte of a saved workbook goes through this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class OutputFile {
  public:
    virtual ~OutputFile() = default;
    // Each throws EngineError(WriteFailed, "<system reason, e.g. No space left on device>").
    virtual void write(const void* data, std::size_t size) = 0;
    virtual void seek(std::uint64_t offset) = 0;  // absolute; later writes go there
    virtual std::uint64_t tell() const = 0;
};

}  // namespace engine
