// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/Directory.h"

#include <algorithm>
#include <cstring>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/Utf16.h"
#include "engine/cfb/Format.h"

namespace engine::cfb {

namespace {

// The name field is 64 bytes: at most 31 UTF-16 units plus a zero terminating unit.
constexpr std::size_t kNameBytes = 64;

// Types outside these four are read as Empty. walkTree reads the raw byte again to tell an unknown
// type from a free entry.
bool knownType(std::uint8_t type) {
    return type == 0 || type == 1 || type == 2 || type == 5;
}

// Decodes one 128-byte entry at fixed offsets. The length at 64 counts bytes including the
// terminator and is clamped to 64, so it cannot read past the name field. The loop stops two bytes
// short: a length of 18 ("Workbook" plus terminator) gives i = 0, 2, ..., 14, eight units. A
// length of 0 or 2 gives an empty name.
Entry readEntry(const ByteReader& e, int version) {
    Entry entry;
    const std::size_t nameLength = std::min<std::size_t>(e.u16At(64), kNameBytes);
    for (std::size_t i = 0; i + 3 < nameLength; i += 2) {  // the terminator is not kept
        entry.name += static_cast<char16_t>(e.u16At(i));
    }
    const std::uint8_t type = e.u8At(66);
    entry.type = knownType(type) ? static_cast<EntryType>(type) : EntryType::Empty;
    entry.color = e.u8At(67);
    entry.left = e.u32At(68);
    entry.right = e.u32At(72);
    entry.child = e.u32At(76);
    const std::string_view clsid = e.bytesAt(80, entry.clsid.size());
    std::memcpy(entry.clsid.data(), clsid.data(), clsid.size());
    entry.stateBits = e.u32At(96);
    entry.created = e.u64At(100);
    entry.modified = e.u64At(108);
    entry.startSector = e.u32At(116);
    // Old writers left garbage in the high half of a version 3 size, which cannot be above
    // 2 GB anyway.
    entry.size = version == 3 ? e.u32At(120) : e.u64At(120);
    return entry;
}

// Walks depth-first from the root's child with an explicit stack, so a deep or lopsided tree does
// not recurse. Each pending link remembers the entry it was read from, so a bad link is reported
// there. An entry reached twice counts as a loop, which also rejects a child shared by two
// parents. The root is marked first, so a link back to it fails the same way.
std::vector<bool> walkTree(const std::vector<Entry>& entries, std::string_view bytes,
                           const std::function<std::uint64_t(std::size_t)>& entryOffset) {
    std::vector<bool> reached(entries.size(), false);
    reached[0] = true;
    struct Link {
        std::uint32_t id;
        std::size_t from;
    };
    std::vector<Link> pending{{entries[0].child, 0}};
    while (!pending.empty()) {
        const Link link = pending.back();
        pending.pop_back();
        if (link.id == kNoEntry) {
            continue;
        }
        // Where the link was read, named only when it is damaged.
        const auto fail = [&](const char* reason) {
            damaged(reason, utf16ToUtf8(entries[link.from].name), entryOffset(link.from));
        };
        if (link.id >= entries.size()) {
            fail("the directory points past its end");
        }
        if (reached[link.id]) {
            fail("the directory tree loops");
        }
        const Entry& e = entries[link.id];
        // The raw bytes are read again because readEntry maps unknown types to Empty and clamps
        // the name length. Only the unclamped values tell which message applies.
        const ByteReader raw(bytes.substr(link.id * kEntrySize, kEntrySize),
                             ErrorKind::DamagedPackage, "the directory", entryOffset(link.id));
        const std::uint8_t rawType = raw.u8At(66);
        // Only storages and streams may hang in the tree. A link to the root would fail here too,
        // but it is already caught as reached.
        if (e.type != EntryType::Storage && e.type != EntryType::Stream) {
            fail(knownType(rawType) ? "the directory tree links to a free entry"
                                    : "a directory entry has an unknown type");
        }
        // Only reached entries are checked for an over-long name. Unreached ones keep the clamped
        // name that readEntry made.
        if (raw.u16At(64) > kNameBytes) {
            damaged("a directory entry's name is too long", utf16ToUtf8(e.name),
                    entryOffset(link.id) + 64);
        }
        reached[link.id] = true;
        pending.push_back({e.left, link.id});
        pending.push_back({e.right, link.id});
        // Only a storage's child is followed. A stream's child field is never walked.
        if (e.type == EntryType::Storage) {
            pending.push_back({e.child, link.id});
        }
    }
    return reached;
}

}  // namespace

Directory readDirectory(std::string_view bytes, int version,
                        const std::function<std::uint64_t(std::size_t)>& entryOffset) {
    Directory d;
    // Trailing bytes short of a whole entry are ignored.
    const std::size_t count = bytes.size() / kEntrySize;
    if (count == 0) {
        damaged("the directory is empty", "the directory");
    }
    d.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ByteReader entry(bytes.substr(i * kEntrySize, kEntrySize), ErrorKind::DamagedPackage,
                               "the directory", entryOffset(i));
        d.entries.push_back(readEntry(entry, version));
    }
    // The walk starts at entry 0, so entry 0 must be the root.
    if (d.entries[0].type != EntryType::Root) {
        damaged("the directory does not start with the root entry", "the directory",
                entryOffset(0));
    }
    d.reachable = walkTree(d.entries, bytes, entryOffset);
    return d;
}

// Names longer than 31 units are cut to 31, so the zeroed unit after them stays the terminator.
// The length field counts bytes with the terminator: "Workbook" writes 18 and an empty name writes
// 2. The start sector and size come from the caller, not from `e`.
void writeEntry(const Entry& e, std::uint32_t startSector, std::uint64_t size, char* out) {
    std::memset(out, 0, kEntrySize);
    const std::size_t units = std::min<std::size_t>(e.name.size(), kNameBytes / 2 - 1);
    for (std::size_t i = 0; i < units; ++i) {
        putU16(out + 2 * i, e.name[i]);
    }
    putU16(out + 64, static_cast<std::uint16_t>(2 * (units + 1)));
    out[66] = static_cast<char>(e.type);
    out[67] = static_cast<char>(e.color);
    putU32(out + 68, e.left);
    putU32(out + 72, e.right);
    putU32(out + 76, e.child);
    std::memcpy(out + 80, e.clsid.data(), e.clsid.size());
    putU32(out + 96, e.stateBits);
    putU64(out + 100, e.created);
    putU64(out + 108, e.modified);
    putU32(out + 116, startSector);
    putU64(out + 120, size);
}

// A free entry is all zero (type Empty, no name) except its three links, which read as none.
void writeFreeEntry(char* out) {
    std::memset(out, 0, kEntrySize);
    putU32(out + 68, kNoEntry);
    putU32(out + 72, kNoEntry);
    putU32(out + 76, kNoEntry);
}

}  // namespace engine::cfb
