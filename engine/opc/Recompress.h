// SPDX-License-Identifier: Apache-2.0
// Deflating a saved package's parts again, harder than the writing
// application did, without changing a byte of what any reader sees: each
// part's uncompressed bytes, CRC, name, order, timestamps, flags and extra
// fields stay; only the compressed data (and, for a stored part that is
// safe to deflate, the method) changes, and only where it gets smaller.
// Pictures are the one exception: a PNG or JPEG picture is made smaller
// without changing a pixel or its metadata (engine/media), so its bytes,
// CRC and size change; its method stays.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/OutputFile.h"

namespace engine::opc {

// How far a recompression has got, in uncompressed bytes of the parts it
// works on; read from another thread to show progress.
struct RecompressProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
};

struct RecompressResult {
    std::uint64_t bytesBefore = 0, bytesAfter = 0;
    int partsRecompressed = 0;  // parts whose new data was smaller and kept
    int partsKept = 0;          // parts left as they were (not smaller, not safe, too large)
    // Pictures made smaller, and their uncompressed bytes before and after.
    int picturesShrunk = 0;
    std::uint64_t pictureBytesBefore = 0, pictureBytesAfter = 0;
};

// Parts larger than this keep their data: deflating one whole holds about
// three times its size in memory, for each thread.
inline constexpr std::uint64_t kMaxRecompressedPart = std::uint64_t{256} << 20;

// Whether a part the writer stored uncompressed may be deflated: XML and
// record parts, which spreadsheet applications themselves always write
// deflated. Pictures, embedded objects and anything unknown stay stored.
bool mayDeflateStoredPart(const std::string& name);

// Reads the zip package at `input` and writes it to `out` with every part
// that gets smaller deflated again at the strongest level, `threads` parts
// at a time. Throws EngineError: the package's own damage (DamagedPackage,
// UnsupportedFormat for Zip64) or the output's WriteFailed.
RecompressResult recompressPackage(const std::string& input, OutputFile& out, int threads,
                                   RecompressProgress* progress = nullptr);

}  // namespace engine::opc
