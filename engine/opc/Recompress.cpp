// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/Recompress.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/media/Picture.h"
#include "engine/opc/CompressorPool.h"
#include "engine/opc/ScratchBuffer.h"
#include "engine/opc/StreamedPart.h"
#include "engine/opc/ZipLayout.h"

namespace engine::opc {
namespace {

constexpr std::uint16_t kStored = 0, kDeflated = 8;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char lowerTail, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lowerTail;
           });
}

// Whether a part may leave the store method for deflate: the parts
// applications themselves deflate, and pictures, which they deflate too.
// Asked for the smallest output (zopfli), any stored part: an embedded
// workbook or object reads the same deflated, applications deflate those
// too, and a general zip re-compressor would otherwise win by what they give.
bool mayDeflate(const ZipEntry& e, const RecompressLevels& levels) {
    return e.method == kDeflated || mayDeflateStoredPart(e.name) || media::isPicturePart(e.name) ||
           levels.zopfli.iterations > 0;
}

bool isCandidate(const ZipEntry& e, const RecompressLevels& levels) {
    if (e.isFolder() || e.encrypted() || e.hasDataDescriptor() ||
        e.dataOffset + e.compressedSize != e.spanEnd) {
        return false;
    }
    return (e.method == kDeflated || e.method == kStored) && mayDeflate(e, levels);
}

// A picture's header tells what decoding it would hold; the frame header of
// a JPEG may follow its metadata segments, which this much covers.
constexpr std::size_t kPictureHead = std::size_t{1} << 20;
// A thread keeps the buffers of parts up to about this size for the next
// part; larger ones are given back at once, as their share of the budget is.
constexpr std::size_t kKeptBuffers = std::size_t{4} << 20;

// A part over the whole-part limit may still be deflated whole by libdeflate
// when it and new data of at most this size fit in the budget: its check
// then inflates the new data a piece at a time instead of into a second
// copy of the part. New data that does not fit is made again as a stream.
constexpr std::uint64_t kBoundedNewData = std::uint64_t{4} << 20;

// What handling one part holds: `working` while a thread works on it,
// `result` (at most its stored data) until the part is written.
struct PartPlan {
    bool streamed = false;
    bool bounded = false;  // whole, with new data of at most `result` bytes
    bool picture = false;  // a picture whose decoding fits in the budget
    std::uint64_t working = 0, result = 0;
};

// A part's new data; a picture made smaller also has new uncompressed bytes,
// so its records get a new CRC and size. A streamed part's data is in a
// temporary file instead of in memory.
struct NewData {
    std::string data;
    std::uint16_t method = kDeflated;
    std::optional<std::uint32_t> crc;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;  // of data, kept once data is written and freed
    std::optional<StreamedData> streamed{};
    std::uint64_t share = 0;  // of the memory budget, given back once written
};

// What one worker thread reuses for every part it handles.
struct Workspace {
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor{
        libdeflate_alloc_decompressor()};
    ScratchBuffer compressed, plain, packed, check;

    // Gives back buffers past what is kept for small parts.
    void trim() {
        if (compressed.capacity() + plain.capacity() + packed.capacity() + check.capacity() >
            kKeptBuffers) {
            compressed.release();
            plain.release();
            packed.release();
            check.release();
        }
    }
};

// The part's bytes as a reader sees them; nothing when they do not match
// their CRC (such a part is copied as it is rather than "repaired").
std::optional<std::string_view> uncompressed(const ZipEntry& e, std::string_view data,
                                             Workspace& w) {
    std::string_view plain = data;
    if (e.method != kStored) {
        char* into = w.plain.reserve(e.size);
        std::size_t got = 0;
        if (libdeflate_deflate_decompress(w.decompressor.get(), data.data(), data.size(), into,
                                          e.size, &got) != LIBDEFLATE_SUCCESS ||
            got != e.size) {
            return std::nullopt;
        }
        plain = std::string_view(into, e.size);
    }
    if (libdeflate_crc32(0, plain.data(), plain.size()) != e.crc) {
        return std::nullopt;
    }
    return plain;
}

// The new compressed data, when it is smaller than `limit` and inflates to
// exactly the same bytes; checking costs little next to the deflating.
// Where `zopfli` applies, its stream is kept instead when it is smaller:
// neither wins on every part.
std::optional<std::string> deflateSmaller(std::string_view plain, std::uint64_t limit,
                                          libdeflate_compressor* c, const ZopfliEffort& zopfli,
                                          Workspace& w) {
    const std::size_t bound = libdeflate_deflate_compress_bound(c, plain.size());
    char* packed = w.packed.reserve(bound);
    std::size_t size = libdeflate_deflate_compress(c, plain.data(), plain.size(), packed, bound);
    if (zopfli.appliesTo(plain.size())) {
        const std::string tried = zopfliDeflate(plain, zopfli.iterations, DeflateWrapping::Raw);
        if (size == 0 || tried.size() < size) {
            packed = w.packed.reserve(tried.size());
            std::memcpy(packed, tried.data(), tried.size());
            size = tried.size();
        }
    }
    if (size == 0 || size >= limit) {
        return std::nullopt;
    }
    char* check = w.check.reserve(plain.size());
    std::size_t got = 0;
    if (libdeflate_deflate_decompress(w.decompressor.get(), packed, size, check, plain.size(),
                                      &got) != LIBDEFLATE_SUCCESS ||
        got != plain.size() || std::memcmp(check, plain.data(), got) != 0) {
        return std::nullopt;
    }
    return std::string(packed, size);
}

// New data of fewer than `limit` bytes, checked by inflating it a piece at a
// time against the part's bytes; nothing when it does not fit.
std::optional<std::string> deflateBounded(std::string_view plain, std::uint64_t limit,
                                          libdeflate_compressor* c, Workspace& w) {
    if (limit == 0) {
        return std::nullopt;
    }
    const auto room = static_cast<std::size_t>(limit - 1);
    char* packed = w.packed.reserve(room);
    const std::size_t size =
        libdeflate_deflate_compress(c, plain.data(), plain.size(), packed, room);
    if (size == 0 || !inflatesTo(std::string_view(packed, size), plain)) {
        return std::nullopt;
    }
    return std::string(packed, size);
}

// Parts are deflated by worker threads in file order and written in that
// order by the calling thread; workers stay at most a window ahead of the
// writer so memory holds only a few parts at a time.
class Recompressor {
  public:
    Recompressor(const std::string& input, const ZipLayout& zip, int threads,
                 RecompressLevels levels, RecompressMemory memory, RecompressProgress* progress);
    ~Recompressor();
    Recompressor(const Recompressor&) = delete;
    Recompressor& operator=(const Recompressor&) = delete;

    RecompressResult run(OutputFile& out);

  private:
    // Recompresses parts in file order; with onePart, only the next one.
    void work(bool onePart = false);
    PartPlan plan(const ZipEntry& e, std::FILE* file) const;
    bool waitForShare(std::size_t k, std::uint64_t bytes);
    void giveBack(std::uint64_t bytes);
    std::optional<NewData> recompressOne(const ZipEntry& e, const PartPlan& plan, std::FILE* file,
                                         libdeflate_compressor* c, Workspace& w,
                                         media::PictureKind& kind);
    std::optional<NewData> streamedPart(const ZipEntry& e, std::FILE* file);
    std::optional<NewData> zopfliPart(const ZipEntry& e, std::FILE* file, std::uint64_t limit);
    void progress(const ZipEntry& e);
    std::optional<NewData> take(std::size_t k);
    void stop();

    const std::string& input_;
    const ZipLayout& zip_;
    RecompressLevels levels_;
    RecompressMemory memory_;
    RecompressProgress* progress_;
    std::vector<std::size_t> order_;  // entry indices by local header offset
    // Set before any worker starts: a worker reading the worker list while
    // the constructor still fills it could see it empty and wait forever.
    std::size_t window_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0, written_ = 0;
    // Parts take their share of the memory in file order: `granted_` is the
    // next part to take it, `held_` what the parts before it still hold.
    std::size_t granted_ = 0;
    std::uint64_t held_ = 0;
    bool stopping_ = false;
    // Per position in file order: set once the part is done; inside, the
    // new data when it was kept.
    std::vector<std::optional<std::optional<NewData>>> results_;
    // Per position in file order: what picture a part is, set with its result.
    std::vector<media::PictureKind> kinds_;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

Recompressor::Recompressor(const std::string& input, const ZipLayout& zip, int threads,
                           RecompressLevels levels, RecompressMemory memory,
                           RecompressProgress* progress)
    : input_(input),
      zip_(zip),
      levels_(levels),
      memory_(memory),
      progress_(progress),
      order_(zip.entries.size()),
      results_(zip.entries.size()),
      kinds_(zip.entries.size(), media::PictureKind::Other) {
    for (std::size_t i = 0; i < order_.size(); ++i) {
        order_[i] = i;
    }
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return zip_.entries[a].localOffset < zip_.entries[b].localOffset;
    });
    if (progress_) {
        for (const ZipEntry& e : zip_.entries) {
            progress_->total += isCandidate(e, levels_) ? e.size : 0;
        }
    }
    // No threads at all: each part is recompressed on the calling thread
    // when it is written (a build without threads has no other).
    const int count = std::max(threads, 0);
    window_ = static_cast<std::size_t>(std::max(count, 1)) * 2;
    workers_.reserve(static_cast<std::size_t>(count));
    try {
        for (int t = 0; t < count; ++t) {
            workers_.emplace_back([this] { work(); });
        }
    } catch (...) {
        stop();  // a thread that cannot start: the started ones must end first
        throw;
    }
}

Recompressor::~Recompressor() {
    stop();
}

void Recompressor::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    for (auto& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

// A picture made smaller, deflated when that makes it smaller still (a
// stored JPEG's headers and tables deflate by several per cent).
std::optional<NewData> shrunkPicture(const ZipEntry& e, std::string_view plain,
                                     const RecompressLevels& levels, libdeflate_compressor* c,
                                     Workspace& w) {
    auto picture = media::shrinkPicture(plain, levels.pictureLevel, levels.zopfli);
    if (!picture) {
        return std::nullopt;
    }
    NewData out{
        {}, kDeflated, libdeflate_crc32(0, picture->data(), picture->size()), picture->size()};
    if (auto packed =
            deflateSmaller(*picture, std::min<std::uint64_t>(e.compressedSize, picture->size()), c,
                           levels.zopfli, w)) {
        out.data = std::move(*packed);
    } else if (picture->size() < e.compressedSize) {
        out.method = kStored;
        out.data = std::move(*picture);
    } else {
        return std::nullopt;
    }
    return out;
}

PartPlan Recompressor::plan(const ZipEntry& e, std::FILE* file) const {
    PartPlan p;
    if (!isCandidate(e, levels_)) {
        return p;
    }
    if (e.size > memory_.wholePart) {
        // Its stored data, inflated (a stored part's data is its bytes), the
        // new data, and a stream's state should it not fit there.
        const std::uint64_t output = std::min(e.compressedSize, kBoundedNewData);
        const std::uint64_t held =
            e.compressedSize + (e.method == kStored ? 0 : e.size) + output + kStreamedPartMemory;
        p.bounded = held + output <= memory_.total;
        p.streamed = !p.bounded;
        p.working = p.bounded ? held : kStreamedPartMemory;
        p.result = p.bounded ? output : 0;
        if (levels_.zopfli.appliesTo(e.size)) {
            // zopfli streams the part after the rest is given back; its
            // state is more than the budget, so the part goes alone.
            p.working = std::max(p.working, kStreamedPartMemory + ZopfliStream::kMemory);
        }
        return p;
    }
    // Its stored data, inflated, deflated again and inflated back.
    p.working = e.compressedSize + 3 * e.size;
    p.result = e.compressedSize;
    std::uint64_t zopfliInput = e.size;  // a PNG's is its image data, within its decoding
    if (media::isPicturePart(e.name)) {
        // Judged before anything is decoded: a picture of a few hundred
        // kilobytes may claim an image of gigabytes.
        const auto picture = media::pictureWorkingBytes(partHead(file, e, kPictureHead), e.size);
        const std::uint64_t part = p.working + p.result;
        p.picture = picture && part <= memory_.total && *picture <= memory_.total - part;
        p.working += p.picture ? *picture : 0;
        zopfliInput = p.picture ? std::max(zopfliInput, *picture) : zopfliInput;
    }
    // zopfli's state, where it is tried, after the picture is judged: a
    // part that then passes the budget is deflated alone, not left undecoded.
    if (levels_.zopfli.appliesTo(e.size)) {
        p.working += ZopfliStream::memoryFor(zopfliInput);
    }
    return p;
}

// Waits until the parts before part k have taken their shares and `bytes`
// more fit beside what they still hold (or they hold nothing: a part larger
// than the whole budget goes alone). False when the recompression stops.
bool Recompressor::waitForShare(std::size_t k, std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return stopping_ || (granted_ == k && (held_ == 0 || held_ + bytes <= memory_.total));
    });
    if (stopping_) {
        return false;
    }
    held_ += bytes;
    ++granted_;
    changed_.notify_all();
    return true;
}

void Recompressor::giveBack(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
    changed_.notify_all();
}

std::optional<NewData> Recompressor::recompressOne(const ZipEntry& e, const PartPlan& plan,
                                                   std::FILE* file, libdeflate_compressor* c,
                                                   Workspace& w, media::PictureKind& kind) {
    if (!isCandidate(e, levels_)) {
        return std::nullopt;
    }
    if (plan.streamed) {
        return streamedPart(e, file);
    }
    char* data = w.compressed.reserve(e.compressedSize);
    readInto(file, e.dataOffset, e.compressedSize, data);
    const auto plain = uncompressed(e, std::string_view(data, e.compressedSize), w);
    if (plain && media::isPicturePart(e.name)) {
        kind = media::pictureKind(*plain);
    }
    if (plan.bounded) {
        if (!plain) {
            progress(e);
            return std::nullopt;  // damaged: copied as it is
        }
        auto packed = deflateBounded(*plain, plan.result, c, w);
        w.trim();  // from here on the part is read again a piece at a time
        if (!packed && plan.result < e.compressedSize) {
            return streamedPart(e, file);  // may be smaller, but not within the bound
        }
        if (auto smaller = zopfliPart(e, file, packed ? packed->size() : e.compressedSize)) {
            return smaller;
        }
        progress(e);
        if (!packed) {
            return std::nullopt;  // not smaller than the stored data
        }
        return NewData{std::move(*packed), kDeflated, std::nullopt, 0};
    }
    std::optional<NewData> result;
    if (plain && plan.picture) {
        result = shrunkPicture(e, *plain, levels_, c, w);
    }
    // Asked for the smallest file, a picture's own bytes are deflated too:
    // deflate finds much of what a JPEG's optimised tables save, and on some
    // pictures more, so which is smaller varies.
    if (plain && (!result || levels_.zopfli.iterations > 0)) {
        const std::uint64_t limit =
            result ? std::min<std::uint64_t>(result->data.size(), e.compressedSize)
                   : e.compressedSize;
        if (auto packed = deflateSmaller(*plain, limit, c, levels_.zopfli, w)) {
            result = NewData{std::move(*packed), kDeflated, std::nullopt, 0};
        }
    }
    progress(e);
    return result;
}

std::optional<NewData> Recompressor::streamedPart(const ZipEntry& e, std::FILE* file) {
    auto streamed = deflateStreamed(file, e, levels_.streamedLevel);
    const std::uint64_t limit = streamed ? streamed->size : e.compressedSize;
    if (auto smaller = zopfliPart(e, file, limit)) {
        return smaller;
    }
    progress(e);
    if (!streamed) {
        return std::nullopt;
    }
    NewData out{{}, kDeflated, std::nullopt, 0, streamed->size};
    out.streamed = std::move(streamed);
    return out;
}

// A part too large to hold whole, through zopfli as a stream where asked
// for: its new data when smaller than `limit` bytes.
std::optional<NewData> Recompressor::zopfliPart(const ZipEntry& e, std::FILE* file,
                                                std::uint64_t limit) {
    if (!levels_.zopfli.appliesTo(e.size)) {
        return std::nullopt;
    }
    auto streamed = zopfliStreamed(file, e, levels_.zopfli.iterations, limit);
    if (!streamed) {
        return std::nullopt;
    }
    progress(e);
    NewData out{{}, kDeflated, std::nullopt, 0, streamed->size};
    out.streamed = std::move(streamed);
    return out;
}

void Recompressor::progress(const ZipEntry& e) {
    if (progress_) {
        const std::uint64_t done = progress_->done += e.size;
        if (progress_->advanced) {
            progress_->advanced(done, progress_->total);
        }
    }
}

void Recompressor::work(bool onePart) {
    try {
        File file(std::fopen(input_.c_str(), "rb"));
        PooledCompressor c(levels_.level);
        // Most packages have no part large enough to need the second level.
        std::optional<PooledCompressor> large;
        Workspace w;
        if (!file || !c.get() || !w.decompressor) {
            throw EngineError(ErrorKind::WriteFailed,
                              "cannot set up the recompression (out of memory, or the saved "
                              "package cannot be read again)");
        }
        for (;;) {
            std::size_t k = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return next_ < written_ + window_ || stopping_; });
                if (stopping_ || next_ >= results_.size()) {
                    return;
                }
                k = next_++;
            }
            const ZipEntry& e = zip_.entries[order_[k]];
            const PartPlan p = plan(e, file.get());
            if (!waitForShare(k, p.working + p.result)) {
                return;
            }
            libdeflate_compressor* chosen = c.get();
            if (e.size > levels_.largePart && levels_.largePartLevel != levels_.level) {
                if (!large) {
                    large.emplace(levels_.largePartLevel);
                }
                if (!large->get()) {
                    throw EngineError(ErrorKind::WriteFailed,
                                      "cannot set up the recompression (out of memory)");
                }
                chosen = large->get();
            }
            auto packed = recompressOne(e, p, file.get(), chosen, w, kinds_[k]);
            w.trim();
            // The new data in memory keeps its share until it is written.
            const std::uint64_t kept =
                packed ? std::min<std::uint64_t>(packed->data.size(), p.result) : 0;
            if (packed) {
                packed->share = kept;
            }
            std::lock_guard lock(mutex_);
            held_ -= p.working + p.result - kept;
            results_[k] = std::move(packed);
            changed_.notify_all();
            if (onePart) {
                return;
            }
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = std::current_exception();
        }
        stopping_ = true;
        changed_.notify_all();
    }
}

std::optional<NewData> Recompressor::take(std::size_t k) {
    if (workers_.empty() && !results_[k].has_value() && !failure_) {
        work(true);  // parts are taken in order: the next one is part k
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return results_[k].has_value() || failure_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    std::optional<NewData> packed = std::move(*results_[k]);
    results_[k].reset();
    ++written_;
    changed_.notify_all();
    return packed;
}

// A picture part's bytes in the package before and after, whichever way
// the part was made smaller: the figures --explain gives for pictures.
void countPicture(media::PictureKind kind, std::uint64_t before, std::uint64_t after,
                  RecompressResult& result) {
    if (kind == media::PictureKind::Other) {
        return;
    }
    (kind == media::PictureKind::Png ? result.pngParts : result.jpegParts) += 1;
    result.picturePartsSmaller += after < before ? 1 : 0;
    result.picturePartBytesBefore += before;
    result.picturePartBytesAfter += after;
}

// Bytes of `file` copied a piece at a time, however many there are.
void writeRange(std::FILE* file, std::uint64_t from, std::uint64_t to, OutputFile& out) {
    constexpr std::uint64_t kChunk = 1 << 20;
    for (std::uint64_t at = from; at < to; at += kChunk) {
        const std::string bytes = readAt(file, at, std::min(kChunk, to - at));
        out.write(bytes.data(), bytes.size());
    }
}

void writeCopied(std::FILE* file, const ZipEntry& e, OutputFile& out) {
    writeRange(file, e.localOffset, e.spanEnd, out);
}

// A record (a local header, or a central record whose fields sit 2 bytes
// further on) with the new method and sizes. Where the method changes, the
// version needed to extract rises to deflate's (2.0) where the part is now
// deflated, counted in the field's low byte alone (some writers put a
// system in the high byte, which stays), and the flags' deflate options
// (bits 1 and 2), which described the old data, are cleared.
void patchRecord(std::string& record, std::size_t shift, const NewData& part) {
    const std::uint32_t version = zipField(record, shift + 4, 2);
    if (part.method == kDeflated && (version & 0xFF) < 20) {
        setZipField(record, shift + 4, 2, (version & 0xFF00) | 20);
    }
    if (zipField(record, shift + 8, 2) != part.method) {
        setZipField(record, shift + 6, 2, zipField(record, shift + 6, 2) & ~0x6u);
    }
    setZipField(record, shift + 8, 2, part.method);
    if (part.crc) {
        setZipField(record, shift + 14, 4, *part.crc);
        setZipField(record, shift + 22, 4, part.size);
    }
    setZipField(record, shift + 18, 4, part.compressedSize);
}

RecompressResult Recompressor::run(OutputFile& out) {
    File file(std::fopen(input_.c_str(), "rb"));
    if (!file) {
        throw EngineError(ErrorKind::WriteFailed, "cannot read the saved package again");
    }
    RecompressResult result;
    result.bytesBefore = zip_.fileSize;
    const std::string prefix = readAt(file.get(), 0, zip_.firstEntry);
    out.write(prefix.data(), prefix.size());
    std::vector<std::uint64_t> newOffset(order_.size());
    std::vector<std::optional<NewData>> newData(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const std::size_t i = order_[k];
        const ZipEntry& e = zip_.entries[i];
        auto packed = take(k);
        newOffset[i] = out.tell();
        if (packed) {
            if (!packed->streamed) {
                packed->compressedSize = packed->data.size();
            }
            std::string header = e.localHeader;
            patchRecord(header, 0, *packed);
            out.write(header.data(), header.size());
            if (packed->streamed) {
                writeRange(packed->streamed->file.get(), 0, packed->streamed->size, out);
                packed->streamed.reset();
                ++result.partsStreamed;
            } else {
                out.write(packed->data.data(), packed->data.size());
            }
            giveBack(packed->share);
            ++result.partsRecompressed;
            if (packed->crc) {
                ++result.picturesShrunk;
                result.pictureBytesBefore += e.size;
                result.pictureBytesAfter += packed->size;
            }
            std::string().swap(packed->data);  // only the records need it from here on
            newData[i] = std::move(packed);
        } else {
            writeCopied(file.get(), e, out);
            result.partsKept += e.isFolder() ? 0 : 1;
        }
        countPicture(kinds_[k], e.compressedSize,
                     newData[i] ? newData[i]->compressedSize : e.compressedSize, result);
    }
    const std::uint64_t directoryOffset = out.tell();
    for (std::size_t i = 0; i < zip_.entries.size(); ++i) {
        std::string record = zip_.entries[i].centralRecord;
        if (newData[i]) {
            patchRecord(record, 2, *newData[i]);
        }
        setZipField(record, 42, 4, newOffset[i]);
        out.write(record.data(), record.size());
    }
    std::string end = zip_.endRecord;
    setZipField(end, 16, 4, directoryOffset);
    out.write(end.data(), end.size());
    result.bytesAfter = out.tell();
    return result;
}

}  // namespace

bool mayDeflateStoredPart(const std::string& name) {
    return endsWith(name, ".xml") || endsWith(name, ".rels") || endsWith(name, ".vml") ||
           endsWith(name, ".bin");
}

RecompressResult recompressPackage(const std::string& input, OutputFile& out, int threads,
                                   RecompressProgress* progress, RecompressLevels levels,
                                   RecompressMemory memory) {
    File file(std::fopen(input.c_str(), "rb"));
    if (!file) {
        throw EngineError(ErrorKind::CannotRead, "the package cannot be read");
    }
    const ZipLayout zip = readZipLayout(file.get());
    file.reset();
    // The rewrite sets the 32-bit size and offset fields; in a Zip64
    // package those hold placeholders. No saved workbook comes near 4 GiB.
    if (zip.zip64) {
        throw EngineError(ErrorKind::UnsupportedFormat, "the package uses Zip64");
    }
    Recompressor recompressor(input, zip, threads, levels, memory, progress);
    return recompressor.run(out);
}

}  // namespace engine::opc
