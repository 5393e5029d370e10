#include "engine/opc/ZipDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22, kEntrySize = 46, kLocalSize = 30;
constexpr std::size_t kMaxComment = 65535;

[[noreturn]] void damaged(const std::string& what) {
    throw EngineError(ErrorKind::DamagedPackage, "the zip package is damaged (" + what + ")");
}

std::uint64_t le(const std::string& bytes, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > bytes.size()) {
        damaged("a directory record is cut short");
    }
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

class File {
  public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            throw EngineError(ErrorKind::CannotRead,
                              std::string("cannot read the file (") + std::strerror(errno) + ")");
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t size() const { return size_; }

    // Exactly `size` bytes at `offset`, which must lie inside the file.
    std::string read(std::uint64_t offset, std::uint64_t size) const {
        if (offset > size_ || size > size_ - offset) {
            damaged("a record lies past the end of the file");
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                throw EngineError(ErrorKind::CannotRead, std::string("cannot read the file (") +
                                                             std::strerror(errno) + ")");
            }
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

  private:
    int fd_;
    std::uint64_t size_ = 0;
};

struct Directory {
    std::uint64_t entries = 0, size = 0, offset = 0;
};

// The last end record whose comment reaches exactly to the end of the file,
// or failing that the last one that fits: what zip readers settle on.
Directory findDirectory(const File& file) {
    const std::uint64_t span = std::min<std::uint64_t>(file.size(), kEndSize + kMaxComment);
    const std::string tail = file.read(file.size() - span, span);
    std::size_t found = std::string::npos;
    for (std::size_t p = tail.size() >= kEndSize ? tail.size() - kEndSize + 1 : 0; p-- > 0;) {
        if (le(tail, p, 4) == kEndSignature) {
            if (p + kEndSize + le(tail, p + 20, 2) == tail.size()) {
                found = p;
                break;
            }
            if (found == std::string::npos) {
                found = p;
            }
        }
    }
    if (found == std::string::npos) {
        damaged("no end of central directory");
    }
    const std::uint64_t endAt = file.size() - span + found;
    Directory d{le(tail, found + 10, 2), le(tail, found + 12, 4), le(tail, found + 16, 4)};
    if (d.entries != 0xFFFF && d.size != 0xFFFFFFFF && d.offset != 0xFFFFFFFF) {
        return d;
    }
    if (endAt < 20) {
        damaged("a zip64 directory without its locator");
    }
    const std::string locator = file.read(endAt - 20, 20);
    if (le(locator, 0, 4) != kZip64LocatorSignature) {
        damaged("a zip64 directory without its locator");
    }
    const std::string end64 = file.read(le(locator, 8, 8), 56);
    if (le(end64, 0, 4) != kZip64EndSignature) {
        damaged("the zip64 end of central directory is missing");
    }
    return {le(end64, 32, 8), le(end64, 40, 8), le(end64, 48, 8)};
}

// Sizes and offset too large for their fields are in the zip64 extra field,
// in this order, only those whose field is all ones.
void readZip64Extra(const std::string& extra, std::uint64_t* uncompressed,
                    std::uint64_t* compressed, std::uint64_t* offset) {
    std::size_t p = 0;
    while (p + 4 <= extra.size()) {
        const std::uint64_t id = le(extra, p, 2);
        const std::uint64_t size = le(extra, p + 2, 2);
        if (p + 4 + size > extra.size()) {
            damaged("an extra field runs past its entry");
        }
        if (id == 0x0001) {
            std::size_t q = p + 4;
            for (std::uint64_t* field : {uncompressed, compressed, offset}) {
                if (*field == 0xFFFFFFFF) {
                    if (q + 8 > p + 4 + size) {
                        damaged("a zip64 extra field is cut short");
                    }
                    *field = le(extra, q, 8);
                    q += 8;
                }
            }
            return;
        }
        p += 4 + static_cast<std::size_t>(size);
    }
}

void checkEntriesApart(const File& file, const std::vector<ZipEntryPlace>& entries) {
    struct Span {
        std::uint64_t begin, end;
        std::size_t entry;
    };
    std::vector<Span> spans;
    spans.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntryPlace& e = entries[i];
        const std::string local = file.read(e.localHeader, kLocalSize);
        if (le(local, 0, 4) != kLocalSignature) {
            damaged("the data of \"" + e.rawName + "\" does not begin with its local header");
        }
        const std::uint64_t dataBegin =
            e.localHeader + kLocalSize + le(local, 26, 2) + le(local, 28, 2);
        if (dataBegin > file.size() || e.compressedSize > file.size() - dataBegin) {
            damaged("the data of \"" + e.rawName + "\" runs past the end of the file");
        }
        spans.push_back({e.localHeader, dataBegin + e.compressedSize, i});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].begin < spans[i - 1].end) {
            throw EngineError(ErrorKind::DamagedPackage,
                              "the zip entries \"" + entries[spans[i - 1].entry].rawName +
                                  "\" and \"" + entries[spans[i].entry].rawName +
                                  "\" share their data (refused as a zip bomb)");
        }
    }
}

}  // namespace

std::vector<ZipEntryPlace> readZipDirectory(const std::string& path) {
    const File file(path);
    const Directory d = findDirectory(file);
    // Each entry takes at least kEntrySize bytes: a count the directory
    // cannot hold is refused before anything is reserved for it.
    if (d.entries > d.size / kEntrySize + 1) {
        damaged("the directory is smaller than its entry count says");
    }
    const std::string directory = file.read(d.offset, d.size);
    std::vector<ZipEntryPlace> entries;
    entries.reserve(static_cast<std::size_t>(d.entries));
    std::size_t p = 0;
    for (std::uint64_t i = 0; i < d.entries; ++i) {
        if (le(directory, p, 4) != kEntrySignature) {
            damaged("entry " + std::to_string(i) + " of the central directory is malformed");
        }
        const std::size_t nameLength = le(directory, p + 28, 2);
        const std::size_t extraLength = le(directory, p + 30, 2);
        const std::size_t commentLength = le(directory, p + 32, 2);
        if (p + kEntrySize + nameLength + extraLength + commentLength > directory.size()) {
            damaged("entry " + std::to_string(i) + " runs past the central directory");
        }
        ZipEntryPlace entry;
        entry.rawName = directory.substr(p + kEntrySize, nameLength);
        std::uint64_t uncompressed = le(directory, p + 24, 4);
        entry.compressedSize = le(directory, p + 20, 4);
        entry.localHeader = le(directory, p + 42, 4);
        readZip64Extra(directory.substr(p + kEntrySize + nameLength, extraLength), &uncompressed,
                       &entry.compressedSize, &entry.localHeader);
        entries.push_back(std::move(entry));
        p += kEntrySize + nameLength + extraLength + commentLength;
    }
    checkEntriesApart(file, entries);
    return entries;
}

}  // namespace engine::opc
