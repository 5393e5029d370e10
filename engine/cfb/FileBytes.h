// SPDX-License-Identifier: Apache-2.0
// The bytes of a whole compound file, held for as long as any reader of it lives.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine::cfb {

class FileBytes {
  public:
    // Reads the whole file once into memory of its own (not a mapping of the file, which
    // would crash the program if another one shortened the file while it is read).
    // Throws EngineError(DamagedPackage) when it cannot be read.
    static std::shared_ptr<const FileBytes> ofFile(const std::string& path);
    static std::shared_ptr<const FileBytes> ofString(std::string bytes);

    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();
    std::string_view view() const { return view_; }

  private:
    FileBytes() = default;
    std::string string_;
    void* memory_ = nullptr;  // pages of its own for a file, faulted in all at once
    std::size_t memorySize_ = 0;
    std::string_view view_;
};

}  // namespace engine::cfb
