// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/StreamedPart.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/DiskFile.h"
#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;
constexpr std::uint16_t kDeflated = 8;

// Stored or raw deflated data at a place in a file, handed out uncompressed
// a piece at a time. Data that does not inflate, or ends before its deflate
// stream does, ends the bytes and marks the reader damaged.
class PlainReader {
  public:
    PlainReader(std::FILE* file, std::uint64_t offset, std::uint64_t size, bool deflated)
        : file_(file), at_(offset), left_(size), deflated_(deflated) {
        if (deflated_) {
            if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) {
                throw EngineError(ErrorKind::WriteFailed,
                                  "cannot set up the recompression (out of memory)");
            }
            input_.resize(kPiece);
        }
    }
    ~PlainReader() {
        if (deflated_) {
            inflateEnd(&z_);
        }
    }
    PlainReader(const PlainReader&) = delete;
    PlainReader& operator=(const PlainReader&) = delete;

    // Fills `into` with up to n bytes; fewer only at the end.
    std::size_t fill(char* into, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            const std::size_t more = read(into + got, n - got);
            if (more == 0) {
                break;
            }
            got += more;
        }
        return got;
    }

    bool damaged() const { return damaged_; }

  private:
    std::size_t fromFile(char* into, std::size_t n) {
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, left_));
        readInto(file_, at_, n, into);
        at_ += n;
        left_ -= n;
        return n;
    }

    std::size_t read(char* into, std::size_t n) {
        if (!deflated_) {
            return fromFile(into, n);
        }
        if (ended_ || damaged_) {
            return 0;
        }
        z_.next_out = reinterpret_cast<Bytef*>(into);
        z_.avail_out = static_cast<uInt>(n);
        while (z_.avail_out == n) {
            if (z_.avail_in == 0) {
                z_.next_in = reinterpret_cast<Bytef*>(input_.data());
                z_.avail_in = static_cast<uInt>(fromFile(input_.data(), input_.size()));
                if (z_.avail_in == 0) {
                    damaged_ = true;  // the data ends before its deflate stream does
                    return 0;
                }
            }
            const int status = inflate(&z_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (status != Z_OK) {
                damaged_ = true;
                return 0;
            }
        }
        return n - z_.avail_out;
    }

    std::FILE* file_;
    std::uint64_t at_, left_;
    bool deflated_;
    z_stream z_{};
    std::vector<char> input_;
    bool ended_ = false, damaged_ = false;
};

class Deflater {
  public:
    explicit Deflater(int level) {
        if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw EngineError(ErrorKind::WriteFailed,
                              "cannot set up the recompression (out of memory)");
        }
    }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `n` bytes (the end of the data when n is 0) into `out`;
    // false as soon as the output reaches `limit` bytes.
    bool add(const char* bytes, std::size_t n, StreamedData& out, std::uint64_t limit,
             std::vector<char>& buffer) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        z_.avail_in = static_cast<uInt>(n);
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z_.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z_, n == 0 ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = buffer.size() - z_.avail_out;
            out.size += produced;
            if (out.size >= limit) {
                return false;
            }
            writeAll(out.file.get(), std::string_view(buffer.data(), produced));
        } while (z_.avail_out == 0);
        return true;
    }

  private:
    z_stream z_{};
};

// Whether both readers hand out the same bytes to their ends.
bool sameBytes(PlainReader& a, PlainReader& b) {
    std::vector<char> left(kPiece), right(kPiece);
    for (;;) {
        const std::size_t n = a.fill(left.data(), left.size());
        if (b.fill(right.data(), right.size()) != n ||
            std::memcmp(left.data(), right.data(), n) != 0) {
            return false;
        }
        if (n == 0) {
            return !a.damaged() && !b.damaged();
        }
    }
}

}  // namespace

std::optional<StreamedData> deflateStreamed(std::FILE* package, const ZipEntry& e, int level) {
    const bool deflated = e.method == kDeflated;
    StreamedData out{temporaryFile(), 0};
    {
        PlainReader old(package, e.dataOffset, e.compressedSize, deflated);
        Deflater deflater(level);
        std::vector<char> plain(kPiece), packed(kPiece);
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        for (;;) {
            const std::size_t n = old.fill(plain.data(), plain.size());
            crc = libdeflate_crc32(crc, plain.data(), n);
            size += n;
            if (size > e.size || !deflater.add(plain.data(), n, out, e.compressedSize, packed)) {
                return std::nullopt;
            }
            if (n == 0) {
                break;
            }
        }
        if (old.damaged() || size != e.size || crc != e.crc) {
            return std::nullopt;
        }
    }
    if (std::fflush(out.file.get()) != 0) {
        throw EngineError(ErrorKind::WriteFailed,
                          "cannot write a temporary file (" + systemReason(errno) + ")");
    }
    PlainReader before(package, e.dataOffset, e.compressedSize, deflated);
    PlainReader after(out.file.get(), 0, out.size, true);
    if (!sameBytes(before, after)) {
        return std::nullopt;
    }
    return out;
}

bool inflatesTo(std::string_view data, std::string_view plain) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        throw EngineError(ErrorKind::WriteFailed,
                          "cannot set up the recompression (out of memory)");
    }
    std::vector<char> piece(kPiece);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::size_t done = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(piece.data());
        z.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = piece.size() - z.avail_out;
        if (got > plain.size() - done || std::memcmp(piece.data(), plain.data() + done, got) != 0) {
            status = Z_DATA_ERROR;
        }
        done += got;
        if (status == Z_BUF_ERROR || (status == Z_OK && got == 0 && z.avail_in == 0)) {
            status = Z_DATA_ERROR;  // the data ends before its deflate stream does
        }
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && done == plain.size();
}

std::string partHead(std::FILE* package, const ZipEntry& e, std::size_t n) {
    PlainReader reader(package, e.dataOffset, e.compressedSize, e.method == kDeflated);
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(n, e.size)), '\0');
    head.resize(reader.fill(head.data(), head.size()));
    return head;
}

}  // namespace engine::opc
