// SPDX-License-Identifier: Apache-2.0
#include "engine/media/PngRecompress.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bytes/ByteReader.h"
#include "engine/media/PngChunks.h"

namespace engine::media {
namespace {

// The image data is inflated whole; larger pictures are left as they are.
constexpr std::uint64_t kMaxImageData = std::uint64_t{256} << 20;
// New image data goes into chunks of at most this size, as PNG writers
// usually do, so no reader meets one chunk the size of the whole image.
constexpr std::size_t kIdatChunkSize = std::size_t{1} << 20;

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

int channels(unsigned colourType) {
    switch (colourType) {
        case 0:
            return 1;  // grey
        case 2:
            return 3;  // RGB
        case 3:
            return 1;  // palette index
        case 4:
            return 2;  // grey and alpha
        case 6:
            return 4;  // RGBA
        default:
            return 0;
    }
}

// Bit depths PNG allows for each colour type; anything else is damage.
bool depthFits(unsigned colourType, unsigned depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        default:
            return depth == 8 || depth == 16;
    }
}

// The rows of one interlace pass (or of the whole image), each with its
// filter byte.
struct PassRows {
    std::uint64_t count = 0, bytes = 0;
};

// The decompressed image data's rows by the header, for each interlace pass.
std::optional<std::vector<PassRows>> imageRows(std::string_view ihdr) {
    const std::uint64_t width = ByteReader(ihdr).u32BigAt(0), height = ByteReader(ihdr).u32BigAt(4);
    const unsigned depth = static_cast<unsigned char>(ihdr[8]);
    const unsigned colourType = static_cast<unsigned char>(ihdr[9]);
    const int samples = channels(colourType);
    const unsigned interlace = static_cast<unsigned char>(ihdr[12]);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || samples == 0 ||
        !depthFits(colourType, depth) || ihdr[10] != 0 || ihdr[11] != 0 || interlace > 1) {
        return std::nullopt;
    }
    const std::uint64_t bits = depth * static_cast<std::uint64_t>(samples);
    struct Pass {
        std::uint64_t x, y, dx, dy;
    };
    static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<PassRows> rows;
    std::uint64_t total = 0;
    for (const Pass& p : interlace ? std::vector<Pass>(std::begin(kAdam7), std::end(kAdam7))
                                   : std::vector<Pass>(std::begin(kWhole), std::end(kWhole))) {
        const std::uint64_t w = width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
        const std::uint64_t h = height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
        if (w != 0 && h != 0) {
            rows.push_back({h, 1 + (w * bits + 7) / 8});
            total += h * rows.back().bytes;
        }
        if (total > kMaxImageData) {
            return std::nullopt;
        }
    }
    return rows;
}

std::uint64_t imageDataSize(const std::vector<PassRows>& rows) {
    std::uint64_t total = 0;
    for (const PassRows& pass : rows) {
        total += pass.count * pass.bytes;
    }
    return total;
}

// Every row starts with one of the five filter types; another number is
// damage that readers meet differently, which a new file must not hide.
bool filterBytesValid(const std::string& plain, const std::vector<PassRows>& rows) {
    std::size_t at = 0;
    for (const PassRows& pass : rows) {
        for (std::uint64_t row = 0; row < pass.count; ++row, at += pass.bytes) {
            if (static_cast<unsigned char>(plain[at]) > 4) {
                return false;
            }
        }
    }
    return true;
}

// A palette image needs its palette; grey ones may not have one.
bool paletteFits(std::string_view ihdr, const std::vector<PngChunk>& chunks) {
    const unsigned colourType = static_cast<unsigned char>(ihdr[9]);
    const bool palette = std::any_of(chunks.begin(), chunks.end(),
                                     [](const PngChunk& c) { return c.type == "PLTE"; });
    return colourType == 3 ? palette : !(palette && (colourType == 0 || colourType == 4));
}

bool isCritical(const std::string& type) {
    return type[0] >= 'A' && type[0] <= 'Z';
}

// The chunks recompressed here: one run of IDAT, no animation, no critical
// chunk this code does not know.
bool isPlainStill(const std::vector<PngChunk>& chunks) {
    bool idatSeen = false, idatEnded = false;
    for (const PngChunk& chunk : chunks) {
        const bool idat = chunk.type == "IDAT";
        if ((idat && idatEnded) || chunk.type == "acTL" || chunk.type == "fcTL" ||
            chunk.type == "fdAT" ||
            (isCritical(chunk.type) && !idat && chunk.type != "IHDR" && chunk.type != "PLTE" &&
             chunk.type != "IEND")) {
            return false;
        }
        idatEnded = idatEnded || (idatSeen && !idat);
        idatSeen = idatSeen || idat;
    }
    return idatSeen;
}

std::string imageData(std::string_view file, const std::vector<PngChunk>& chunks) {
    std::string data;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == "IDAT") {
            data.append(file.substr(chunk.offset + 8, chunk.dataSize));
        }
    }
    return data;
}

std::optional<std::string> inflateExactly(libdeflate_decompressor* d, const std::string& stream,
                                          std::uint64_t size) {
    std::string plain(size, '\0');
    std::size_t in = 0, out = 0;
    if (libdeflate_zlib_decompress_ex(d, stream.data(), stream.size(), plain.data(), plain.size(),
                                      &in, &out) != LIBDEFLATE_SUCCESS ||
        in != stream.size() || out != size) {
        return std::nullopt;
    }
    return plain;
}

std::optional<std::string> deflated(const std::string& plain, int level,
                                    const ZopfliEffort& zopfli) {
    std::unique_ptr<libdeflate_compressor, CompressorFree> c(libdeflate_alloc_compressor(level));
    if (!c) {
        return std::nullopt;
    }
    std::string packed(libdeflate_zlib_compress_bound(c.get(), plain.size()), '\0');
    const std::size_t size =
        libdeflate_zlib_compress(c.get(), plain.data(), plain.size(), packed.data(), packed.size());
    if (size == 0) {
        return std::nullopt;
    }
    packed.resize(size);
    if (zopfli.appliesTo(plain.size())) {
        std::string tried = zopfliDeflate(plain, zopfli.iterations, DeflateWrapping::Zlib);
        if (tried.size() < packed.size()) {
            return tried;
        }
    }
    return packed;
}

std::string rewritten(std::string_view file, const std::vector<PngChunk>& chunks,
                      const std::string& stream) {
    std::size_t first = 0, last = 0;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type == "IDAT") {
            first = first ? first : chunk.offset;
            last = chunk.end();
        }
    }
    std::string out(file.substr(0, first));
    for (std::size_t at = 0; at < stream.size(); at += kIdatChunkSize) {
        out += pngChunk("IDAT", std::string_view(stream).substr(at, kIdatChunkSize));
    }
    out.append(file.substr(last));
    return out;
}

// The file written is read back as any reader would: the same chunks around
// one run of IDAT, whose data inflates to the old image data.
bool readsBackTheSame(std::string_view oldFile, const std::vector<PngChunk>& oldChunks,
                      std::string_view newFile, const std::string& plain,
                      libdeflate_decompressor* d) {
    const auto newChunks = readPngChunks(newFile);
    if (!newChunks || !isPlainStill(*newChunks)) {
        return false;
    }
    // Every chunk byte for byte, each run of IDAT as one entry.
    auto withoutIdat = [](std::string_view file, const std::vector<PngChunk>& chunks) {
        std::vector<std::string_view> kept;
        for (const PngChunk& chunk : chunks) {
            if (chunk.type != "IDAT") {
                kept.push_back(file.substr(chunk.offset, chunk.end() - chunk.offset));
            } else if (kept.empty() || kept.back() != "IDAT") {
                kept.emplace_back("IDAT");
            }
        }
        return kept;
    };
    const auto again = inflateExactly(d, imageData(newFile, *newChunks), plain.size());
    return again && *again == plain &&
           withoutIdat(oldFile, oldChunks) == withoutIdat(newFile, *newChunks);
}

}  // namespace

std::optional<std::string> recompressPng(std::string_view file, int level, ZopfliEffort zopfli) {
    const auto chunks = readPngChunks(file);
    if (!chunks || !isPlainStill(*chunks)) {
        return std::nullopt;
    }
    const std::string_view ihdr = file.substr(chunks->front().offset + 8, 13);
    const auto rows = imageRows(ihdr);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    if (!rows || !paletteFits(ihdr, *chunks) || !d) {
        return std::nullopt;
    }
    const auto plain = inflateExactly(d.get(), imageData(file, *chunks), imageDataSize(*rows));
    if (!plain || !filterBytesValid(*plain, *rows)) {
        return std::nullopt;
    }
    const auto stream = deflated(*plain, level, zopfli);
    if (!stream) {
        return std::nullopt;
    }
    std::string out = rewritten(file, *chunks, *stream);
    if (out.size() >= file.size() || !readsBackTheSame(file, *chunks, out, *plain, d.get())) {
        return std::nullopt;
    }
    return out;
}

}  // namespace engine::media
