// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/StreamedPart.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/bytes/DiskFile.h"
#include "engine/core/EngineError.h"
#include "engine/core/ZopfliDeflate.h"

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

// What deflates a streamed part again: handed the part a piece at a time,
// it writes the new data to `out` as it goes.
class PieceDeflater {
  public:
    virtual ~PieceDeflater() = default;
    // Deflates `n` bytes (the end of the data when n is 0); false as soon
    // as the output reaches `limit` bytes.
    virtual bool add(const char* bytes, std::size_t n, StreamedData& out, std::uint64_t limit) = 0;
};

class ZlibDeflater : public PieceDeflater {
  public:
    explicit ZlibDeflater(int level) : buffer_(kPiece) {
        if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw EngineError(ErrorKind::WriteFailed,
                              "cannot set up the recompression (out of memory)");
        }
    }
    ~ZlibDeflater() override { deflateEnd(&z_); }
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    bool add(const char* bytes, std::size_t n, StreamedData& out, std::uint64_t limit) override {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        z_.avail_in = static_cast<uInt>(n);
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
            z_.avail_out = static_cast<uInt>(buffer_.size());
            deflate(&z_, n == 0 ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t produced = buffer_.size() - z_.avail_out;
            out.size += produced;
            if (out.size >= limit) {
                return false;
            }
            writeAll(out.file.get(), std::string_view(buffer_.data(), produced));
        } while (z_.avail_out == 0);
        return true;
    }

  private:
    z_stream z_{};
    std::vector<char> buffer_;
};

// zopfli deflates a block of a million bytes at a time, so the output
// reaches the limit (and is given up) at most a block late.
class ZopfliDeflater : public PieceDeflater {
  public:
    explicit ZopfliDeflater(int iterations)
        : stream_(iterations, [this](std::string_view bytes) { write(bytes); }) {}

    bool add(const char* bytes, std::size_t n, StreamedData& out, std::uint64_t limit) override {
        out_ = &out;
        limit_ = limit;
        if (n == 0) {
            stream_.finish();
        } else {
            stream_.add(std::string_view(bytes, n));
        }
        return out.size < limit;
    }

  private:
    void write(std::string_view bytes) {
        out_->size += bytes.size();
        if (out_->size < limit_) {
            writeAll(out_->file.get(), bytes);
        }
    }

    ZopfliStream stream_;
    StreamedData* out_ = nullptr;
    std::uint64_t limit_ = 0;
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

// The part deflated again by `deflater` into a temporary file, checked; nothing
// when the new data reaches `limit` bytes or the old data is damaged.
std::optional<StreamedData> streamThrough(std::FILE* package, const ZipEntry& e,
                                          PieceDeflater& deflater, std::uint64_t limit) {
    const bool deflated = e.method == kDeflated;
    StreamedData out{temporaryFile(), 0};
    {
        PlainReader old(package, e.dataOffset, e.compressedSize, deflated);
        std::vector<char> plain(kPiece);
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        for (;;) {
            const std::size_t n = old.fill(plain.data(), plain.size());
            crc = libdeflate_crc32(crc, plain.data(), n);
            size += n;
            if (size > e.size || !deflater.add(plain.data(), n, out, limit)) {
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

}  // namespace

std::optional<StreamedData> deflateStreamed(std::FILE* package, const ZipEntry& e, int level) {
    ZlibDeflater deflater(level);
    return streamThrough(package, e, deflater, e.compressedSize);
}

std::optional<StreamedData> zopfliStreamed(std::FILE* package, const ZipEntry& e, int iterations,
                                           std::uint64_t limit) {
    ZopfliDeflater deflater(iterations);
    return streamThrough(package, e, deflater, limit);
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
