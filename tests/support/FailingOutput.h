// SPDX-License-Identifier: Apache-2.0
// The one writer the tests use to make saves fail as a full disk does. It
// either keeps what it is given in memory or passes it on to another writer
// (the real file of a save), until a budget of bytes has gone through: then
// the bytes up to the budget are written, the rest refused with WriteFailed
// and the system's words for a full disk.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/bytes/OutputFile.h"
#include "engine/core/EngineError.h"

namespace tess::test {

class FailingOutput : public engine::OutputFile {
  public:
    static constexpr std::uint64_t kNever = UINT64_MAX;

    // In memory; bytes() is the file as written.
    explicit FailingOutput(std::uint64_t budget = kNever) : budget_(budget) {}
    // Passes writes on to disk. When handed is given, every byte offered is
    // counted there, the refused ones too, so that a test can learn how many
    // bytes a whole save writes after the writer is gone.
    FailingOutput(engine::OutputFile& disk, std::uint64_t budget, std::uint64_t* handed = nullptr)
        : disk_(&disk), budget_(budget), handed_(handed) {}

    void write(const void* data, std::size_t size) override {
        if (handed_) {
            *handed_ += size;
        }
        if (size > budget_ - written_) {
            pass(data, static_cast<std::size_t>(budget_ - written_));
            throw engine::EngineError(engine::ErrorKind::WriteFailed, std::strerror(ENOSPC));
        }
        pass(data, size);
    }
    void seek(std::uint64_t offset) override {
        if (disk_) {
            disk_->seek(offset);
        } else {
            position_ = offset;
        }
    }
    std::uint64_t tell() const override { return disk_ ? disk_->tell() : position_; }

    const std::string& bytes() const { return bytes_; }
    std::string takeBytes() { return std::move(bytes_); }

  private:
    void pass(const void* data, std::size_t size) {
        written_ += size;
        if (disk_) {
            disk_->write(data, size);
            return;
        }
        if (bytes_.size() < position_ + size) {
            bytes_.resize(static_cast<std::size_t>(position_ + size));
        }
        bytes_.replace(static_cast<std::size_t>(position_), size, static_cast<const char*>(data),
                       size);
        position_ += size;
    }

    engine::OutputFile* disk_ = nullptr;
    std::uint64_t budget_;
    std::uint64_t* handed_ = nullptr;
    std::uint64_t written_ = 0;
    std::uint64_t position_ = 0;
    std::string bytes_;
};

}  // namespace tess::test
