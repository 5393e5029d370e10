// SPDX-License-Identifier: Apache-2.0
// Compound files laid out by hand for the tests of odd directory trees: a
// file of version 3 (512-byte sectors) or 4 (4,096) whose entries, links and
// streams are exactly as given. Streams are empty or at least 4,096 bytes,
// so no mini stream is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess::test {

inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

struct DirectoryEntry {
    std::u16string name;
    std::uint8_t type = 2;  // 1 storage, 2 stream, 5 root
    std::uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
    std::string data;  // a stream's bytes
};

// Entry 0 must be the root. Version 3 holds up to about 7 MB.
std::string compoundFile(const std::vector<DirectoryEntry>& entries, int version);

}  // namespace tess::test
