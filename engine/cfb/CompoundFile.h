// SPDX-License-Identifier: Apache-2.0
// A compound file (the container of legacy .xls workbooks): a small file system of storages
// and streams inside one file. Read whole and checked at open; written anew with chosen
// streams replaced and everything else kept as read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes/OutputFile.h"

namespace engine::cfb {

enum class EntryType : std::uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

struct Entry {
    std::u16string name;
    EntryType type = EntryType::Empty;
    std::uint8_t color = 0;
    std::uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;  // ids, or none
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t created = 0, modified = 0;  // FILETIME as stored
    std::uint32_t startSector = 0;
    std::uint64_t size = 0;
};

struct Contents;

class CompoundFile {
  public:
    // Reads the file whole (read-only) and checks it; throws EngineError.
    static CompoundFile open(const std::string& path);
    static CompoundFile fromBytes(std::string bytes);

    int version() const;  // 3 (512-byte sectors) or 4 (4,096-byte sectors)
    // Directory order, index = directory id. Entries that no storage reaches are listed as
    // read but cannot be read and are written as free entries.
    const std::vector<Entry>& entries() const;
    // The child of storage `parent` (0 = root) with this name, compared without regard to
    // case as the format compares names.
    std::optional<std::size_t> child(std::size_t parent, std::u16string_view name) const;
    // The whole stream. Throws EngineError: NotAllowed for an entry that is not a stream the
    // tree reaches (the reader has already checked those for damage).
    std::string readStream(std::size_t entry) const;
    // The same bytes without a copy when the stream's sectors lie in order in the file (as a
    // large stream's usually do), else copied into `buffer`. The view lives as long as this
    // file (or any copy of it) and `buffer`.
    std::string_view viewStream(std::size_t entry, std::string& buffer) const;
    // Writes a new compound file of the same version: every directory entry kept as read
    // (same ids, names, tree links, colours, CLSIDs, state bits, timestamps), every stream's
    // bytes as read except those in `replaced` (entry id -> new bytes), sectors and the
    // allocation tables laid out anew; a replaced stream crossing the 4,096-byte cutoff moves
    // between the mini stream and regular sectors. Throws EngineError: NotAllowed for a
    // replaced entry that is not a stream, LimitExceeded for a stream too large for the
    // version; errors of `out` propagate.
    void write(OutputFile& out, const std::map<std::size_t, std::string>& replaced) const;

  private:
    explicit CompoundFile(std::shared_ptr<const Contents> contents);
    std::shared_ptr<const Contents> contents_;
};

}  // namespace engine::cfb
