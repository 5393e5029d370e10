// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/CompoundFile.h"

#include <memory>

#include "engine/bytes/Utf16.h"
#include "engine/cfb/Contents.h"
#include "engine/cfb/Names.h"
#include "engine/cfb/StreamPieces.h"
#include "engine/cfb/Writer.h"

namespace engine::cfb {

// Copies of a CompoundFile share one parsed, read-only Contents.
CompoundFile::CompoundFile(std::shared_ptr<const Contents> contents)
    : contents_(std::move(contents)) {}

// Both open and fromBytes parse the whole file at once through readContents, and the Contents
// stays const from then on.
CompoundFile CompoundFile::open(const std::string& path) {
    return CompoundFile(std::make_shared<const Contents>(readContents(FileBytes::ofFile(path))));
}

CompoundFile CompoundFile::fromBytes(std::string bytes) {
    return CompoundFile(
        std::make_shared<const Contents>(readContents(FileBytes::ofString(std::move(bytes)))));
}

int CompoundFile::version() const {
    return contents_->header.majorVersion;
}

const std::vector<Entry>& CompoundFile::entries() const {
    return contents_->entries;
}

// Returns nullopt for an index out of range, an entry not marked reachable, or one that is neither
// a storage nor the root. Otherwise it returns the id of the first child whose name sameName
// matches.
std::optional<std::size_t> CompoundFile::child(std::size_t parent, std::u16string_view name) const {
    const Contents& c = *contents_;
    if (parent >= c.entries.size() || !c.reachable[parent] ||
        (c.entries[parent].type != EntryType::Storage &&
         c.entries[parent].type != EntryType::Root)) {
        return std::nullopt;
    }
    // Every sibling is looked at: some writers leave the tree unsorted, and the reader has
    // already checked it for loops.
    std::vector<std::uint32_t> pending{c.entries[parent].child};
    // An explicit stack follows the left and right links of the sibling tree under the parent's
    // child, so a deep tree does not deepen the call stack. The children of those siblings are
    // never entered, so only direct children are found.
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == kNoEntry) {
            continue;
        }
        const Entry& e = c.entries[id];
        if (sameName(e.name, name)) {
            return id;
        }
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
    return std::nullopt;
}

namespace {

// Throws NotAllowed for anything but a stream, naming the entry when its index is in range and
// naming nothing otherwise.
void checkReadable(const Contents& c, std::size_t entry) {
    if (!c.isStream(entry)) {
        throw EngineError(ErrorKind::NotAllowed, "the directory entry is not a readable stream",
                          entry < c.entries.size() ? utf16ToUtf8(c.entries[entry].name) : "");
    }
}

}  // namespace

std::string_view CompoundFile::viewStream(std::size_t entry, std::string& buffer) const {
    const Contents& c = *contents_;
    checkReadable(c, entry);
    std::size_t pieces = 0;
    std::string_view first;
    // The whole chain is walked to count its pieces, and only the first piece is kept.
    forEachPiece(c, entry, [&](std::string_view piece) { first = pieces++ == 0 ? piece : first; });
    // A stream in one piece, or an empty one, comes back as a view into the file's own bytes with
    // no copy. A longer stream is copied into the caller's buffer, so the view is valid only while
    // that buffer is unchanged.
    if (pieces <= 1) {
        return first;
    }
    buffer = readStream(entry);
    return buffer;
}

std::string CompoundFile::readStream(std::size_t entry) const {
    const Contents& c = *contents_;
    checkReadable(c, entry);
    std::string bytes;
    // The entry's recorded size reserves the string once, and the pieces are then appended in
    // chain order.
    bytes.reserve(c.entries[entry].size);
    forEachPiece(c, entry, [&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

void CompoundFile::write(OutputFile& out,
                         const std::map<std::size_t, std::string>& replaced) const {
    // replaced maps entry indices to stream bytes, and writeContents puts the whole compound file
    // to out.
    writeContents(*contents_, replaced, out);
}

}  // namespace engine::cfb
