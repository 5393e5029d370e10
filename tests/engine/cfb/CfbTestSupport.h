// Shared by the compound-file tests: files, an in-memory output, and olefile as the
// independent reader to compare with.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/cfb/CompoundFile.h"
#include "engine/core/EngineError.h"
#include "engine/core/OutputFile.h"

namespace cfbtest {

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string dataFile(const std::string& name);  // tests/data/NAME
std::string corpusDir();                        // "" when the shared corpus is not there

// Holds what is written; can be told to fail once `failAfter` bytes have been written.
class MemoryOutput : public engine::OutputFile {
  public:
    explicit MemoryOutput(std::uint64_t failAfter = UINT64_MAX) : failAfter_(failAfter) {}
    void write(const void* data, std::size_t size) override;
    void seek(std::uint64_t offset) override { position_ = offset; }
    std::uint64_t tell() const override { return position_; }
    std::string bytes;

  private:
    std::uint64_t failAfter_;
    std::uint64_t position_ = 0;
};

std::string written(const engine::cfb::CompoundFile& file,
                    const std::map<std::size_t, std::string>& replaced = {});

// One line per entry the tree reaches (id -> "name type colour left right child clsid state
// created modified size length:crc"), and the version line under key SIZE_MAX.
using View = std::map<std::size_t, std::string>;
// What olefile reads from the file at `path`; fails the test when olefile cannot read it.
View oleView(const std::string& path);
// What the engine reads, for the entries of `like`.
View engineView(const engine::cfb::CompoundFile& file, const View& like);

// Little-endian patching of fixtures.
std::uint32_t get32(const std::string& bytes, std::size_t at);
void put32(std::string& bytes, std::size_t at, std::uint32_t value);

}  // namespace cfbtest
