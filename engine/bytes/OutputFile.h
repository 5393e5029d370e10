// SPDX-License-Identifier: Apache-2.0
// Where a saved workbook's bytes go. Formats write only through this, so a
// failing disk reaches every format the same way, and no format opens output
// files of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class OutputFile {
  public:
    virtual ~OutputFile() = default;
    // Each throws EngineError(WriteFailed) with the system's reason.
    virtual void write(const void* data, std::size_t size) = 0;
    // Absolute position; later writes go there (a zip writer goes back to
    // complete local headers).
    virtual void seek(std::uint64_t offset) = 0;
    virtual std::uint64_t tell() const = 0;

    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
};

}  // namespace engine
