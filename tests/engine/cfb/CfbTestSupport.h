// SPDX-License-Identifier: Apache-2.0
// Shared by the compound-file tests: files, an in-memory output, and olefile as the
// independent reader to compare with.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/cfb/CompoundFile.h"
#include "engine/core/EngineError.h"
#include "tests/support/DataFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/MemoryOutput.h"

namespace tess::test {

std::string corpusDir();  // "" when the shared corpus is not there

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

}  // namespace tess::test
