#include "engine/opc/ZipLayout.h"

#include <algorithm>

#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30;
constexpr std::uint64_t kMaxComment = 0xFFFF;

[[noreturn]] void damaged(const std::string& reason, std::uint64_t offset) {
    throw EngineError(ErrorKind::DamagedPackage, "the zip package is damaged (" + reason + ")", {},
                      offset);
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

// The end record is the last thing in the file, followed only by its comment,
// whose length it states; the last signature that fits that is the one.
std::uint64_t findEndRecord(std::FILE* file, std::uint64_t size) {
    if (size < kEndSize) {
        throw EngineError(ErrorKind::NotAWorkbook, "the file is not a zip package");
    }
    const std::uint64_t tail = std::min<std::uint64_t>(size, kEndSize + kMaxComment);
    const std::string bytes = readAt(file, size - tail, tail);
    for (std::size_t pos = bytes.size() - kEndSize + 1; pos-- > 0;) {
        if (zipField(bytes, pos, 4) == kEndSignature &&
            pos + kEndSize + zipField(bytes, pos + 20, 2) == bytes.size()) {
            return size - tail + pos;
        }
    }
    damaged("its central directory is missing; the file may be truncated", size);
}

ZipEntry readCentralRecord(const std::string& directory, std::size_t& pos, std::uint64_t base) {
    if (pos + kCentralSize > directory.size() || zipField(directory, pos, 4) != kCentralSignature) {
        damaged("a central directory record is cut short or missing", base + pos);
    }
    const std::size_t length = kCentralSize + zipField(directory, pos + 28, 2) +
                               zipField(directory, pos + 30, 2) + zipField(directory, pos + 32, 2);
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
    entry.name = r.substr(kCentralSize, zipField(r, 28, 2));
    if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
        entry.localOffset == 0xFFFFFFFF || zipField(r, 34, 2) != 0) {
        throw EngineError(ErrorKind::UnsupportedFormat,
                          "the package uses Zip64 or spans several disks", entry.name);
    }
    pos += length;
    return entry;
}

// Each entry's local header, and where its bytes end: at the next entry's
// header or the directory, so that a data descriptor or anything else
// between entries travels with the entry.
void readLocalHeaders(std::FILE* file, ZipLayout& zip) {
    std::vector<ZipEntry*> byOffset;
    for (ZipEntry& entry : zip.entries) {
        byOffset.push_back(&entry);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ZipEntry* a, const ZipEntry* b) { return a->localOffset < b->localOffset; });
    for (std::size_t i = 0; i < byOffset.size(); ++i) {
        ZipEntry& e = *byOffset[i];
        e.spanEnd = i + 1 < byOffset.size() ? byOffset[i + 1]->localOffset : zip.directoryOffset;
        if (e.localOffset + kLocalSize > e.spanEnd) {
            damaged("the local header of \"" + e.name + "\" overlaps the next entry",
                    e.localOffset);
        }
        std::string header = readAt(file, e.localOffset, kLocalSize);
        if (zipField(header, 0, 4) != kLocalSignature) {
            damaged("the local header of \"" + e.name + "\" is missing", e.localOffset);
        }
        const std::uint64_t variable = zipField(header, 26, 2) + zipField(header, 28, 2);
        e.dataOffset = e.localOffset + kLocalSize + variable;
        if (e.dataOffset + e.compressedSize > e.spanEnd) {
            damaged("the data of \"" + e.name + "\" runs past the next entry", e.localOffset);
        }
        e.localHeader = header + readAt(file, e.localOffset + kLocalSize, variable);
    }
    zip.firstEntry = byOffset.empty() ? zip.directoryOffset : byOffset.front()->localOffset;
}

}  // namespace

std::uint32_t zipField(const std::string& bytes, std::size_t offset, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value =
            (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

void setZipField(std::string& bytes, std::size_t offset, int width, std::uint64_t value) {
    for (int i = 0; i < width; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

std::string readAt(std::FILE* file, std::uint64_t offset, std::uint64_t size) {
    std::string bytes(size, '\0');
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        damaged("the file ends early", offset);
    }
    return bytes;
}

ZipLayout readZipLayout(std::FILE* file) {
    ZipLayout zip;
    zip.fileSize = fileLength(file);
    const std::uint64_t endOffset = findEndRecord(file, zip.fileSize);
    zip.endRecord = readAt(file, endOffset, zip.fileSize - endOffset);
    const std::string& end = zip.endRecord;
    const std::uint32_t count = zipField(end, 10, 2);
    zip.directorySize = zipField(end, 12, 4);
    zip.directoryOffset = zipField(end, 16, 4);
    if (zipField(end, 4, 2) != 0 || zipField(end, 6, 2) != 0 || zipField(end, 8, 2) != count ||
        count == 0xFFFF || zip.directoryOffset == 0xFFFFFFFF) {
        throw EngineError(ErrorKind::UnsupportedFormat,
                          "the package uses Zip64 or spans several disks");
    }
    if (zip.directoryOffset + zip.directorySize > endOffset) {
        damaged("the central directory runs past its end record", endOffset);
    }
    const std::string directory = readAt(file, zip.directoryOffset, zip.directorySize);
    std::size_t pos = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        zip.entries.push_back(readCentralRecord(directory, pos, zip.directoryOffset));
    }
    if (pos != directory.size()) {
        damaged("the central directory holds more than its entries", zip.directoryOffset + pos);
    }
    readLocalHeaders(file, zip);
    return zip;
}

}  // namespace engine::opc
