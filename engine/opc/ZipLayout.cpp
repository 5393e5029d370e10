// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/ZipLayout.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/ByteWriter.h"
#include "engine/bytes/DiskFile.h"
#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30;
constexpr std::size_t kZip64LocatorSize = 20, kZip64EndSize = 56;
constexpr std::uint64_t kMaxComment = 0xFFFF;
constexpr std::uint64_t kAllOnes32 = 0xFFFFFFFF;

[[noreturn]] void damaged(const std::string& reason, std::uint64_t offset) {
    throw EngineError(ErrorKind::DamagedPackage, "the zip package is damaged (" + reason + ")", {},
                      offset);
}

[[noreturn]] void severalDisks() {
    throw EngineError(ErrorKind::UnsupportedFormat, "the package spans several disks");
}

std::uint64_t field64(const std::string& bytes, std::size_t offset) {
    return zipField(bytes, offset, 4) | (std::uint64_t{zipField(bytes, offset + 4, 4)} << 32);
}

std::uint64_t fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        damaged("its size cannot be read", 0);
    }
    const long length = std::ftell(file);
    if (length < 0) {
        damaged("its size cannot be read", 0);
    }
    return static_cast<std::uint64_t>(length);
}

// The end record followed only by its comment, whose length it states, is
// the one; failing that, the last signature with room for a record (zip
// readers accept bytes after the comment).
std::uint64_t findEndRecord(std::FILE* file, std::uint64_t size) {
    if (size < kEndSize) {
        throw EngineError(ErrorKind::NotAWorkbook, "the file is not a zip package");
    }
    const std::uint64_t tail = std::min<std::uint64_t>(size, kEndSize + kMaxComment);
    const std::string bytes = readAt(file, size - tail, tail);
    std::size_t lastFound = std::string::npos;
    for (std::size_t pos = bytes.size() - kEndSize + 1; pos-- > 0;) {
        if (zipField(bytes, pos, 4) != kEndSignature) {
            continue;
        }
        if (pos + kEndSize + zipField(bytes, pos + 20, 2) == bytes.size()) {
            return size - tail + pos;
        }
        if (lastFound == std::string::npos) {
            lastFound = pos;
        }
    }
    if (lastFound == std::string::npos) {
        damaged("its central directory is missing; the file may be truncated", size);
    }
    return size - tail + lastFound;
}

struct DirectoryPlace {
    std::uint64_t entries = 0, size = 0, offset = 0;
};

// Placeholders in the end record send the reader to the Zip64 end record,
// which a locator right before the end record points at.
DirectoryPlace zip64Directory(std::FILE* file, std::uint64_t endOffset) {
    if (endOffset < kZip64LocatorSize) {
        damaged("a Zip64 directory without its locator", endOffset);
    }
    const std::string locator = readAt(file, endOffset - kZip64LocatorSize, kZip64LocatorSize);
    if (zipField(locator, 0, 4) != kZip64LocatorSignature) {
        damaged("a Zip64 directory without its locator", endOffset);
    }
    if (zipField(locator, 4, 4) != 0 || zipField(locator, 16, 4) > 1) {
        severalDisks();
    }
    const std::uint64_t at = field64(locator, 8);
    if (at > endOffset || endOffset - at < kZip64EndSize) {
        damaged("the Zip64 end of central directory lies outside the file", endOffset);
    }
    const std::string end64 = readAt(file, at, kZip64EndSize);
    if (zipField(end64, 0, 4) != kZip64EndSignature) {
        damaged("the Zip64 end of central directory is missing", at);
    }
    if (zipField(end64, 16, 4) != 0 || zipField(end64, 20, 4) != 0 ||
        field64(end64, 24) != field64(end64, 32)) {
        severalDisks();
    }
    return {field64(end64, 32), field64(end64, 40), field64(end64, 48)};
}

DirectoryPlace directoryPlace(std::FILE* file, ZipLayout& zip, std::uint64_t endOffset) {
    const std::string& end = zip.endRecord;
    if (zipField(end, 4, 2) != 0 && zipField(end, 4, 2) != 0xFFFF) {
        severalDisks();
    }
    DirectoryPlace place{zipField(end, 10, 2), zipField(end, 12, 4), zipField(end, 16, 4)};
    if (place.entries == 0xFFFF || place.size == kAllOnes32 || place.offset == kAllOnes32) {
        zip.zip64 = true;
        place = zip64Directory(file, endOffset);
    } else if (zipField(end, 6, 2) != 0 || zipField(end, 8, 2) != place.entries) {
        severalDisks();
    }
    if (place.offset > endOffset || place.size > endOffset - place.offset) {
        damaged("the central directory runs past its end record", endOffset);
    }
    // Each entry takes at least a record's fixed part: a count the directory
    // cannot hold is refused before anything is reserved for it.
    if (place.entries > place.size / kCentralSize) {
        damaged("the central directory is smaller than its entry count says", place.offset);
    }
    return place;
}

// Sizes and the offset too large for their fields are in the Zip64 extra
// field, in this order, only those whose field holds the placeholder.
void readZip64Extra(const std::string& extra, ZipEntry& entry, std::uint64_t at) {
    std::size_t p = 0;
    while (p + 4 <= extra.size()) {
        const std::size_t id = zipField(extra, p, 2), size = zipField(extra, p + 2, 2);
        if (p + 4 + size > extra.size()) {
            damaged("an extra field of \"" + entry.name + "\" runs past its entry", at);
        }
        if (id == 0x0001) {
            std::size_t q = p + 4;
            for (std::uint64_t* value : {&entry.size, &entry.compressedSize, &entry.localOffset}) {
                if (*value == kAllOnes32) {
                    if (q + 8 > p + 4 + size) {
                        damaged("the Zip64 field of \"" + entry.name + "\" is cut short", at);
                    }
                    *value = field64(extra, q);
                    q += 8;
                }
            }
            return;
        }
        p += 4 + size;
    }
}

ZipEntry readCentralRecord(const std::string& directory, std::size_t& pos, std::uint64_t base,
                           bool& zip64) {
    if (pos + kCentralSize > directory.size() || zipField(directory, pos, 4) != kCentralSignature) {
        damaged("a central directory record is cut short or missing", base + pos);
    }
    const std::size_t nameLength = zipField(directory, pos + 28, 2);
    const std::size_t extraLength = zipField(directory, pos + 30, 2);
    const std::size_t length =
        kCentralSize + nameLength + extraLength + zipField(directory, pos + 32, 2);
    if (pos + length > directory.size()) {
        damaged("a central directory record runs past the directory", base + pos);
    }
    ZipEntry entry;
    entry.centralRecord = directory.substr(pos, length);
    const std::string& r = entry.centralRecord;
    entry.flags = static_cast<std::uint16_t>(zipField(r, 8, 2));
    entry.method = static_cast<std::uint16_t>(zipField(r, 10, 2));
    entry.crc = zipField(r, 16, 4);
    entry.compressedSize = zipField(r, 20, 4);
    entry.size = zipField(r, 24, 4);
    entry.localOffset = zipField(r, 42, 4);
    entry.name = r.substr(kCentralSize, nameLength);
    if (entry.compressedSize == kAllOnes32 || entry.size == kAllOnes32 ||
        entry.localOffset == kAllOnes32) {
        zip64 = true;
        readZip64Extra(r.substr(kCentralSize + nameLength, extraLength), entry, base + pos);
    }
    if (zipField(r, 34, 2) != 0) {
        severalDisks();
    }
    pos += length;
    return entry;
}

[[noreturn]] void sharedData(const ZipEntry& a, const ZipEntry& b) {
    damaged("the zip entries \"" + a.name + "\" and \"" + b.name +
                "\" share their data (refused as a zip bomb)",
            b.localOffset);
}

// Each entry's local header, and where its bytes end: at the next entry's
// header or the directory, so that a data descriptor or anything else
// between entries travels with the entry. Entries whose headers or data
// overlap are refused.
void readLocalHeaders(std::FILE* file, ZipLayout& zip) {
    std::vector<ZipEntry*> byOffset;
    byOffset.reserve(zip.entries.size());
    for (ZipEntry& entry : zip.entries) {
        byOffset.push_back(&entry);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ZipEntry* a, const ZipEntry* b) { return a->localOffset < b->localOffset; });
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        ZipEntry& e = *byOffset[i];
        const ZipEntry* next = i + 1 < byOffset.size() ? byOffset[i + 1] : nullptr;
        e.spanEnd = next ? next->localOffset : zip.directoryOffset;
        if (e.localOffset > e.spanEnd || e.spanEnd - e.localOffset < kLocalSize) {
            if (next) {
                sharedData(e, *next);
            }
            damaged("the local header of \"" + e.name + "\" runs into the central directory",
                    e.localOffset);
        }
        std::string header = readAt(file, e.localOffset, kLocalSize);
        if (zipField(header, 0, 4) != kLocalSignature) {
            damaged("the data of \"" + e.name + "\" does not begin with its local header",
                    e.localOffset);
        }
        const std::uint64_t variable = zipField(header, 26, 2) + zipField(header, 28, 2);
        e.dataOffset = e.localOffset + kLocalSize + variable;
        if (e.dataOffset > e.spanEnd || e.compressedSize > e.spanEnd - e.dataOffset) {
            if (next) {
                sharedData(e, *next);
            }
            damaged("the data of \"" + e.name + "\" runs into the central directory",
                    e.localOffset);
        }
        e.localHeader = header + readAt(file, e.localOffset + kLocalSize, variable);
    }
    zip.firstEntry = byOffset.empty() ? zip.directoryOffset : byOffset.front()->localOffset;
}

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::uint32_t zipField(const std::string& bytes, std::size_t offset, int width) {
    const ByteReader reader(bytes, ErrorKind::DamagedPackage, "the zip directory");
    return static_cast<std::uint32_t>(reader.fieldAt(offset, static_cast<std::size_t>(width)));
}

void setZipField(std::string& bytes, std::size_t offset, int width, std::uint64_t value) {
    putField(bytes, offset, value, static_cast<std::size_t>(width));
}

void readInto(std::FILE* file, std::uint64_t offset, std::uint64_t size, char* into) {
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(into, 1, size, file) != size) {
        damaged("the file ends early", offset);
    }
}

std::string readAt(std::FILE* file, std::uint64_t offset, std::uint64_t size) {
    std::string bytes(size, '\0');
    readInto(file, offset, size, bytes.data());
    return bytes;
}

ZipLayout readZipLayout(std::FILE* file) {
    ZipLayout zip;
    zip.fileSize = fileLength(file);
    const std::uint64_t endOffset = findEndRecord(file, zip.fileSize);
    zip.endRecord = readAt(file, endOffset, zip.fileSize - endOffset);
    const DirectoryPlace place = directoryPlace(file, zip, endOffset);
    zip.directoryOffset = place.offset;
    zip.directorySize = place.size;
    const std::string directory = readAt(file, place.offset, place.size);
    zip.entries.reserve(static_cast<std::size_t>(place.entries));
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < place.entries; ++i) {
        zip.entries.push_back(readCentralRecord(directory, pos, place.offset, zip.zip64));
    }
    readLocalHeaders(file, zip);
    return zip;
}

ZipLayout readZipLayout(const std::string& path) {
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw EngineError(ErrorKind::CannotRead,
                          "cannot read the file (" + systemReason(errno) + ")");
    }
    return readZipLayout(file.get());
}

}  // namespace engine::opc
