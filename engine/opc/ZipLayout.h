// SPDX-License-Identifier: Apache-2.0
// The central directory of a zip package, read byte by byte beside libzip.
// The open checks what libzip does not show: each entry's name as stored
// (libzip turns a NUL into a space) and where its data lies, so that entries
// sharing data (one stream inflated once for every name pointing at it) are
// refused. Recompression rewrites a package with every entry's name,
// timestamps, flags and extra fields exactly as stored and only the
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
    std::vector<ZipEntry> entries;  // in central directory order (libzip's index order)
    // Sizes, offsets or the entry count are in Zip64 records: the 32-bit
    // fields of the records above then hold placeholders.
    bool zip64 = false;
};

// Reads the directory of the zip file open in `file`, Zip64 included.
// Throws EngineError: NotAWorkbook when there is no end record,
// DamagedPackage when records or offsets do not add up or two entries' local
// headers and data share bytes, UnsupportedFormat for archives split over
// several disks.
ZipLayout readZipLayout(std::FILE* file);

// The same for the file at `path`; CannotRead when it cannot be opened.
ZipLayout readZipLayout(const std::string& path);

// Reads `size` bytes at `offset`; throws EngineError(DamagedPackage) when the
// file ends first.
std::string readAt(std::FILE* file, std::uint64_t offset, std::uint64_t size);
// The same into `into`, which holds at least `size` bytes.
void readInto(std::FILE* file, std::uint64_t offset, std::uint64_t size, char* into);

// Little-endian fields of zip records.
std::uint32_t zipField(const std::string& bytes, std::size_t offset, int width);
void setZipField(std::string& bytes, std::size_t offset, int width, std::uint64_t value);

}  // namespace engine::opc
