// SPDX-License-Identifier: Apache-2.0
// A libzip source that writes a new archive into an OutputFile, so that a
// package is saved through the same checked writer as every other format
// instead of libzip's own temporary file.
#pragma once

#include <cstdint>
#include <exception>

#include "engine/bytes/OutputFile.h"

struct zip;
struct zip_source;

namespace engine::opc {

class ZipOutput {
  public:
    explicit ZipOutput(OutputFile& out);
    ~ZipOutput();
    ZipOutput(const ZipOutput&) = delete;
    ZipOutput& operator=(const ZipOutput&) = delete;

    // The new, empty archive; owned by this object until close().
    zip* archive() const { return archive_; }

    // Writes the archive. Throws the output file's own EngineError when a
    // write failed, else EngineError(WriteFailed) with libzip's reason.
    void close();

    // libzip's callback for the output source.
    std::int64_t handle(void* data, std::uint64_t length, int command);

  private:
    OutputFile& out_;
    zip* archive_ = nullptr;
    std::exception_ptr failure_;
    int errorCode_ = 0;
};

}  // namespace engine::opc
