// SPDX-License-Identifier: Apache-2.0
// Deflating a saved package's parts again, harder than the writing
// application did, without changing a byte of what any reader sees: each
// part's uncompressed bytes, CRC, name, order, timestamps, flags and extra
// fields stay; only the compressed data (and, for a stored part that is
// safe to deflate, the method) changes, and only where it gets smaller.
// Pictures are the one exception: a PNG or JPEG picture is made smaller
// without changing a pixel or its metadata (engine/media), so its bytes,
// CRC and size change; it is then stored or deflated, whichever is smaller.
#pragma once

#include <cstdint>
#include <string>

#include "automation/Automation.h"
#include "engine/bytes/OutputFile.h"
#include "engine/core/MemoryBudget.h"
#include "engine/core/ZopfliDeflate.h"

namespace engine::opc {

// How far a recompression has got, in uncompressed bytes of the parts it
// works on; read from another thread to show progress.
using RecompressProgress = automation::SaveProgress;

// zopfli is tried on parts and PNG image data up to this size: all of them.
// It deflates only about 0.2 MB per second of CPU (a 4 MiB part takes about
// 20 s, the corpus's 57 MB sheet minutes), but whoever asks for the smallest
// file will wait, and a general zip re-compressor would win on every large
// part left at level 12. Its memory stays the same whatever the input (it
// works through blocks of a million bytes, each with the 32 KiB before it);
// a part too large to hold whole goes through it as a stream.
inline constexpr std::uint64_t kMaxZopfliPart = UINT64_MAX;
// zopfli's iterations where it is tried.
inline constexpr int kZopfliIterations = 15;

// libdeflate's level for each part: `level`, or `largePartLevel` for a part
// of more than `largePart` uncompressed bytes. Where `zopfli` applies, zopfli
// is tried as well and the smaller of the two kept.
struct RecompressLevels {
    int level = 12;
    int largePartLevel = 12;
    std::uint64_t largePart = 0;
    int pictureLevel = 12;  // a PNG's image data
    int streamedLevel = 9;  // zlib's, for a part too large to deflate whole
    ZopfliEffort zopfli{};
};

// The smallest output: libdeflate's strongest level (zlib's level 9 for a
// part too large to deflate whole), and zopfli on every part and PNG image
// data within its size limit, whichever is smaller.
inline constexpr RecompressLevels kBestLevels{12, 12, 0,
                                              12, 9,  {kZopfliIterations, kMaxZopfliPart}};
// Level 10 keeps nearly all of level 12's saving in a third of its time.
// One part is deflated by one thread, so a huge part is the last to finish
// and the user waits for it alone: above 16 MiB level 6, which gives up
// little there (see bench/README.md for the figures both were chosen by),
// where a caller lets a part that large be deflated whole.
// A PNG's image data at level 6: two thirds of level 12's saving on the
// corpus's pictures in a sixtieth of its time.
// A part too large to deflate whole goes through zlib's streaming deflater
// at its usual level 6 (level 9 for --best): on the corpus's 57 MB sheet it
// comes within 5 % of libdeflate's level 6 at three times its time.
inline constexpr RecompressLevels kStandardLevels{10, 6, std::uint64_t{16} << 20, 6, 6};

// The memory one recompression may hold (engine/core/MemoryBudget.h has the
// reasons); the tests make it small.
struct RecompressMemory {
    std::uint64_t wholePart = kWholePartLimit;  // larger parts are streamed
    std::uint64_t total = kRecompressMemory;    // all threads' parts together
};

struct RecompressResult {
    std::uint64_t bytesBefore = 0, bytesAfter = 0;
    int partsRecompressed = 0;  // parts whose new data was smaller and kept
    int partsKept = 0;          // parts left as they were (not smaller, not safe)
    int partsStreamed = 0;      // parts too large to hold whole, deflated as a stream and kept
    // Pictures made smaller, and their uncompressed bytes before and after.
    int picturesShrunk = 0;
    std::uint64_t pictureBytesBefore = 0, pictureBytesAfter = 0;
    // Every PNG and JPEG picture part read (by signature), how many take
    // fewer bytes in the new package, however they were made smaller, and
    // the bytes all of them take there before and after.
    int pngParts = 0, jpegParts = 0, picturePartsSmaller = 0;
    std::uint64_t picturePartBytesBefore = 0, picturePartBytesAfter = 0;
};

// The largest new part a draft stores for the recompression to deflate; a
// larger one is deflated fast in the draft already, so that the temporary
// package stays well below its uncompressed size.
inline constexpr std::uint64_t kMaxRecompressedPart = std::uint64_t{256} << 20;

// Whether a part the writer stored uncompressed may be deflated: XML and
// record parts, which spreadsheet applications themselves always write
// deflated. Pictures (see media::isPicturePart) may be too; embedded
// objects and anything unknown stay stored, except for the smallest output
// (zopfli asked for), which deflates any stored part where that is smaller.
bool mayDeflateStoredPart(const std::string& name);

// Reads the zip package at `input` and writes it to `out` with every part
// that gets smaller deflated again at `levels`, `threads` parts
// at a time (0: one at a time on the calling thread, no thread started),
// within `memory`. Throws EngineError: the package's own damage
// (DamagedPackage, UnsupportedFormat for Zip64) or the output's WriteFailed.
RecompressResult recompressPackage(const std::string& input, OutputFile& out, int threads,
                                   RecompressProgress* progress = nullptr,
                                   RecompressLevels levels = kBestLevels,
                                   RecompressMemory memory = {});

}  // namespace engine::opc
