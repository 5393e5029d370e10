// The central directory of a zip package, read byte by byte rather than
// through libzip, so that a package can be rewritten with every entry's
// name, timestamps, flags and extra fields exactly as stored and only the
// compressed data replaced. Every offset and length is checked against the
// file before use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine::opc {

struct ZipEntry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0, size = 0;
    std::uint64_t localOffset = 0;  // of the local header
    std::uint64_t dataOffset = 0;   // of the compressed data, after the local header
    std::uint64_t spanEnd = 0;      // where the next entry (or the directory) begins
    std::string centralRecord;      // the central directory record as stored
    std::string localHeader;        // the local header with its name and extra field

    bool isFolder() const { return !name.empty() && name.back() == '/'; }
    bool encrypted() const { return (flags & 0x0001) != 0; }
    bool hasDataDescriptor() const { return (flags & 0x0008) != 0; }
};

struct ZipLayout {
    std::uint64_t fileSize = 0;
    std::uint64_t firstEntry = 0;  // bytes before the first local header (usually 0)
    std::uint64_t directoryOffset = 0, directorySize = 0;
    std::string endRecord;          // end of central directory record with its comment
    std::vector<ZipEntry> entries;  // in central directory order
};

// Reads the directory of the zip file open in `file`. Throws EngineError:
// NotAWorkbook when there is no end record, DamagedPackage when records or
// offsets do not add up, UnsupportedFormat for split and Zip64 archives
// (no workbook comes near 4 GiB).
ZipLayout readZipLayout(std::FILE* file);

// Reads `size` bytes at `offset`; throws EngineError(DamagedPackage) when the
// file ends first.
std::string readAt(std::FILE* file, std::uint64_t offset, std::uint64_t size);

// Little-endian fields of zip records.
std::uint32_t zipField(const std::string& bytes, std::size_t offset, int width);
void setZipField(std::string& bytes, std::size_t offset, int width, std::uint64_t value);

}  // namespace engine::opc
