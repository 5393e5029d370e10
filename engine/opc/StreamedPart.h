// SPDX-License-Identifier: Apache-2.0
// Parts too large to hold whole, deflated again as a stream: read, inflated,
// deflated and written to a temporary file a piece at a time, then checked
// by inflating the new data beside the old one, piece against piece. Memory
// stays the same for a part of a megabyte or a gigabyte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "engine/opc/TempFile.h"
#include "engine/opc/ZipLayout.h"

namespace engine::opc {

// The new deflated data of a streamed part, in a file of its own.
struct StreamedData {
    TempFile file;
    std::uint64_t size = 0;
};

// About what streaming one part holds: the deflater's and inflaters' state
// and their buffers.
inline constexpr std::uint64_t kStreamedPartMemory = std::uint64_t{2} << 20;

// The part `e` of the package open in `package` deflated again at zlib's
// `level`: nothing when that is not smaller than its stored data, or when
// the stored data does not inflate to the part's size and CRC (such a part
// is copied as it is). The new data inflates to exactly the old bytes,
// compared as both are inflated. Throws EngineError when the package cannot
// be read or the temporary file not written.
std::optional<StreamedData> deflateStreamed(std::FILE* package, const ZipEntry& e, int level);

// The same through zopfli at `iterations`, in memory that does not grow with
// the part (engine::ZopfliStream::kMemory beside the streaming's own):
// nothing when the new data would reach `limit` bytes.
std::optional<StreamedData> zopfliStreamed(std::FILE* package, const ZipEntry& e, int iterations,
                                           std::uint64_t limit);

// Whether raw deflated `data` inflates to exactly `plain`, inflated a piece
// at a time.
bool inflatesTo(std::string_view data, std::string_view plain);

// The first `n` uncompressed bytes of the part (fewer when it is shorter or
// its data is damaged), to judge it by its header before reading it whole.
std::string partHead(std::FILE* package, const ZipEntry& e, std::size_t n);

}  // namespace engine::opc
