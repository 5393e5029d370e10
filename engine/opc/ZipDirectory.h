// The zip's central directory as stored, read beside libzip: the raw bytes of
// each entry's name (libzip turns a NUL into a space, so its names cannot
// show one) and where each entry's data lies in the file. With these the
// package refuses names with control characters and entries whose data
// overlap, which would let one stream inflate once for every name pointing
// at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::opc {

struct ZipEntryPlace {
    std::string rawName;               // the name's bytes as stored
    std::uint64_t localHeader = 0;     // offset of the entry's local header
    std::uint64_t compressedSize = 0;  // the data's size in the file
};

// The entries in central directory order (libzip's index order). Throws
// EngineError(DamagedPackage) when the directory cannot be read, when an
// entry's local header or data lies outside the file, or when two entries'
// local headers and data share bytes.
std::vector<ZipEntryPlace> readZipDirectory(const std::string& path);

}  // namespace engine::opc
