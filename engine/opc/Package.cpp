// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/Package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/bytes/AsciiCase.h"
#include "engine/bytes/DiskFile.h"
#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/Recompress.h"
#include "engine/opc/ZipLayout.h"
#include "engine/opc/ZipOutput.h"

namespace engine::opc {
namespace {

// Turns a libzip open error code into its text. The zip_error_t owns the string that
// zip_error_strerror returns, so the text is copied into a std::string before zip_error_fini frees
// it.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The name's bytes as stored: libzip turns a NUL into a space, and readers
// that cut names at a NUL would see another part than this one.
void checkRawName(const std::string& raw) {
    // The check runs on the name's bytes as the layout holds them. Bytes from 0x80 up pass, so
    // non-ASCII names such as UTF-8 ones are kept.
    for (unsigned char ch : raw) {
        if (ch < 0x20 || ch == 0x7F) {
            throw EngineError(
                ErrorKind::DamagedPackage,
                "the package has a part name with a control character \"" + raw + "\"");
        }
    }
}

// Refuses names that could point outside the package or be read another way: an empty name, a
// rooted one like "/x", and any backslash.
void checkPartName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
        throw EngineError(ErrorKind::DamagedPackage,
                          "the package has an invalid part name \"" + name + "\"");
    }
    // Walks each '/'-separated segment. Using `start <= size` also visits the empty segment after
    // a trailing slash. For "xl/", the segments are "xl" and then "", and the loop ends with start
    // 4. For "a/../b", the loop throws at "..".
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string segment = name.substr(start, end - start);
        if (segment == "..") {
            throw EngineError(ErrorKind::DamagedPackage,
                              "the package has a part name leading outside it \"" + name + "\"");
        }
        start = end + 1;
    }
}

}  // namespace

// The archive is opened read only. Its entries are then checked against a layout read a second
// time from the same path.
Package::Package(const std::string& path) : held_(kMaxHeldOutsideCells) {
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        throw EngineError(ErrorKind::DamagedPackage,
                          "the zip package is damaged or truncated (" + zipErrorText(code) + ")");
    }
    listPartsOrClose([&] { return readZipLayout(path); });
}

// bytes_ is filled before the buffer source is made over its data. With freep 0, libzip never
// frees that buffer, so bytes_ must outlive archive_.
Package::Package(InMemory package) : bytes_(std::move(package.bytes)), held_(kMaxHeldOutsideCells) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source) {
        // zip_open_from_source takes over the source only when it succeeds. On failure the source
        // is still ours and is freed here.
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive_) {
            zip_source_free(source);
        }
    }
    // The error covers both failures: making the source and opening it.
    if (!archive_) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EngineError(ErrorKind::DamagedPackage,
                          "the zip package is damaged or truncated (" + reason + ")");
    }
    zip_error_fini(&error);
    listPartsOrClose([&] {
        struct Close {
            void operator()(std::FILE* f) const { std::fclose(f); }
        };
        // fmemopen gives readZipLayout a FILE over the same bytes. The unique_ptr closes it even
        // when readZipLayout throws.
        const std::unique_ptr<std::FILE, Close> file(
            ::fmemopen(bytes_.data(), bytes_.size(), "rb"));
        if (!file) {
            throw EngineError(ErrorKind::LimitExceeded, "not enough memory to read the package");
        }
        return readZipLayout(file.get());
    });
}

// These calls run inside a constructor, so the destructor will not run if they throw. The archive
// is discarded here and set to null, and then the exception is rethrown.
void Package::listPartsOrClose(const std::function<ZipLayout()>& layout) {
    try {
        listParts(layout());
    } catch (...) {
        zip_discard(archive_);
        archive_ = nullptr;
        throw;
    }
}

void Package::listParts(const ZipLayout& layout) {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    const std::vector<ZipEntry>& stored = layout.entries;
    // libzip's entry count must match the layout read on its own, and a negative count is an error
    // too. Index i then addresses the same entry in both, and in names_.
    if (count < 0 || static_cast<std::uint64_t>(count) != stored.size()) {
        throw EngineError(ErrorKind::DamagedPackage,
                          "the zip package is damaged (its directories disagree)");
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        checkRawName(stored[static_cast<std::size_t>(i)].name);
        // ZIP_FL_ENC_GUESS has libzip guess the name's encoding. A null name counts as damage.
        const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            throw EngineError(ErrorKind::DamagedPackage, "the zip package is damaged (entry " +
                                                             std::to_string(i) + " has no name)");
        }
        std::string name = raw;
        checkPartName(name);
        // Folder entries are copied, never read; one stored twice is refused
        // here, like a part, rather than failing the save.
        if (!lowerIndex_.emplace(asciiLower(name), i).second) {
            throw EngineError(ErrorKind::DamagedPackage,
                              "the package holds the part \"" + name + "\" twice");
        }
        names_.push_back(name);
    }
    // All parts start unread. Stream::read sets a part's entry when it reaches the part's end.
    readWhole_.assign(names_.size(), false);
}

Package::~Package() {
    if (archive_) {
        zip_discard(archive_);
    }
}

std::optional<std::string> Package::find(const std::string& name) const {
    const auto it = lowerIndex_.find(asciiLower(name));
    // Lookup ignores ASCII case. Folder entries stay in the index but are never found. back() is
    // safe here because checkPartName refuses empty names.
    if (it == lowerIndex_.end() || names_[static_cast<std::size_t>(it->second)].back() == '/') {
        return std::nullopt;
    }
    return names_[static_cast<std::size_t>(it->second)];
}

std::int64_t Package::indexOf(const std::string& name) const {
    const auto it = lowerIndex_.find(asciiLower(name));
    // Same lookup as find. It returns libzip's index, which Stream opens, and throws where find
    // returns nothing.
    if (it == lowerIndex_.end() || names_[static_cast<std::size_t>(it->second)].back() == '/') {
        throw EngineError(ErrorKind::DamagedPart, "the package has no part \"" + name + "\"");
    }
    return it->second;
}

std::string Package::read(const std::string& name, std::uint64_t limit) const {
    Stream stream(*this, name);
    std::string text;
    char buffer[65536];
    // Reads 64 KiB at a time. The limit is checked before appending, so text never exceeds it. The
    // Stream also counts each chunk against the package-wide total.
    while (std::size_t got = stream.read(buffer, sizeof buffer)) {
        if (text.size() + got > limit) {
            throw EngineError(
                ErrorKind::LimitExceeded,
                "the part \"" + name + "\" is larger than " + std::to_string(limit >> 20) + " MB");
        }
        text.append(buffer, got);
    }
    return text;
}

void Package::checkUnreadParts() const {
    // The lookup ignores case, like every part lookup.
    if (!find("[Content_Types].xml")) {
        throw EngineError(ErrorKind::DamagedPackage,
                          "the package has no content types part ([Content_Types].xml)");
    }
    std::vector<char> buffer(1 << 16);
    // Each non-folder part not yet read to its end is streamed and thrown away. Reaching the end
    // runs Stream::read's size check and marks the part read. Parts already read whole are
    // skipped.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!readWhole_[i] && names_[i].back() != '/') {
            Stream stream(*this, names_[i]);
            while (stream.read(buffer.data(), buffer.size()) != 0) {
            }
        }
    }
}

Package::Stream::Stream(const Package& package, const std::string& name)
    : package_(package), name_(name) {
    const auto index = static_cast<zip_uint64_t>(package.indexOf(name));
    index_ = static_cast<std::size_t>(index);
    zip_stat_t st;
    // st.size is the inflated size. Without it, the per-part and end-of-part checks in read could
    // not be made.
    if (zip_stat_index(package.archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        throw EngineError(ErrorKind::DamagedPart, "the part \"" + name + "\" cannot be read (" +
                                                      zip_strerror(package.archive_) + ")");
    }
    if (st.size > kMaxPartSize) {
        throw EngineError(
            ErrorKind::LimitExceeded,
            "the part \"" + name + "\" inflates to more than 4 GiB (refused as a zip bomb)");
    }
    size_ = st.size;
    // Only plain deflated parts go to this build's own inflater; stored and
    // encrypted ones, and other methods, stay with libzip as they are.
    const bool own =
        package.inflater_ != InflaterKind::Libzip && (st.valid & ZIP_STAT_CRC) &&
        (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
        (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE);
    // With ZIP_FL_COMPRESSED, libzip hands out the raw deflated bytes, which own_ inflates.
    // Without the flag, it hands out inflated bytes.
    file_ = zip_fopen_index(package.archive_, index, own ? ZIP_FL_COMPRESSED : 0);
    if (!file_ && zip_error_code_zip(zip_get_error(package.archive_)) == ZIP_ER_COMPNOTSUPP) {
        // A method such as LZMA is sound data this build cannot inflate.
        throw EngineError(ErrorKind::UnsupportedFormat,
                          "the part \"" + name + "\" is compressed with a method not read here (" +
                              std::to_string(st.comp_method) + ")");
    }
    if (!file_) {
        throw EngineError(ErrorKind::DamagedPart, "the part \"" + name + "\" cannot be read (" +
                                                      zip_strerror(package.archive_) + ")");
    }
    if (own) {
        // The lambda captures this, so the inflater pulls its input through this Stream's
        // readStored. Stream cannot be copied, so the pointer stays valid.
        own_ = makePartInflater(
            package.inflater_,
            [this](char* buffer, std::size_t n) { return readStored(buffer, n); }, st.crc, name);
    }
}

Package::Stream::~Stream() {
    if (file_) {
        zip_fclose(file_);
    }
}

// The bytes as stored: inflated by libzip, or deflated ones for own_.
std::size_t Package::Stream::readStored(char* buffer, std::size_t n) {
    // zip_fread returns -1 on failure. That also covers libzip's own CRC and inflate errors when
    // it does the inflating.
    const zip_int64_t got = zip_fread(file_, buffer, n);
    if (got < 0) {
        throw EngineError(ErrorKind::DamagedPart, "the part \"" + name_ + "\" is damaged (" +
                                                      zip_file_strerror(file_) + ")");
    }
    return static_cast<std::size_t>(got);
}

std::size_t Package::Stream::read(char* buffer, std::size_t n) {
    // Every byte returned is counted, whichever path produced it. For example, a part declaring 10
    // bytes that yields 12 throws on the read that passes 10.
    const std::size_t got = own_ ? own_->read(buffer, n) : readStored(buffer, n);
    const auto count = static_cast<std::uint64_t>(got);
    done_ += count;
    if (done_ > size_) {
        throw EngineError(
            ErrorKind::LimitExceeded,
            "the part \"" + name_ + "\" inflates past its declared size (refused as a zip bomb)");
    }
    // The total is shared by all Streams of this package, which is why inflated_ is mutable.
    // Reading every part with read and checkUnreadParts therefore counts toward one limit.
    package_.inflated_ += count;
    if (package_.inflated_ > kMaxInflatedTotal) {
        throw EngineError(ErrorKind::LimitExceeded, "the workbook's parts inflate to more than " +
                                                        std::to_string(kMaxInflatedTotal >> 30) +
                                                        " GiB in all (refused as a zip bomb)");
    }
    // A read of 0 ends the part. Only then is it marked read whole, so a part abandoned early
    // stays unread for checkUnreadParts.
    if (got == 0) {
        // The inflater has checked the CRC once the whole part was read.
        if (done_ != size_) {
            throw EngineError(ErrorKind::DamagedPart,
                              "the part \"" + name_ + "\" is shorter than its declared size");
        }
        package_.readWhole_[index_] = true;
    } else if (!prolog_.done()) {
        prolog_.feed(buffer, got, name_);
    }
    return got;
}

void Package::write(OutputFile& output, std::map<std::string, TempFile> replaced,
                    const std::set<std::string>& dropped, NewParts newParts) const {
    // Level 1 is zlib's fastest and 6 its usual. The level applies only to replaced parts.
    const zip_uint32_t newPartLevel = newParts == NewParts::Draft ? 1 : 6;
    ZipOutput zipOutput(output);
    zip_t* out = zipOutput.archive();
    auto fail = [&](const std::string& what) {
        throw EngineError(ErrorKind::WriteFailed, what + " (" + zip_strerror(out) + ")");
    };
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        if (dropped.count(name) != 0) {
            continue;
        }
        const auto src = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // zip_stat_init clears the valid flags. If the stat fails, the method and mtime below are
        // left alone.
        zip_stat_init(&st);
        zip_stat_index(archive_, src, 0, &st);
        zip_source_t* source = nullptr;
        auto it = replaced.find(name);
        const bool isReplaced = it != replaced.end();
        // A draft part the recompression will deflate anyway is stored, so
        // that it is neither deflated nor inflated once too often.
        bool draftStored = false;
        if (isReplaced) {
            // The part's last bytes may still sit in the file's buffer: a
            // flush that fails (a full temporary folder) would otherwise
            // leave the part cut short in the saved workbook.
            std::FILE* file = it->second.get();
            if (std::fflush(file) != 0 || std::ferror(file) != 0) {
                throw EngineError(ErrorKind::WriteFailed, "cannot write the new \"" + name +
                                                              "\" to a temporary file (" +
                                                              systemReason(errno) + ")");
            }
            // After the flush, the file position is read as the part's size. A negative ftell
            // keeps the part deflated.
            const long size = std::ftell(file);
            draftStored = newParts == NewParts::Draft && mayDeflateStoredPart(name) && size >= 0 &&
                          static_cast<std::uint64_t>(size) <= kMaxRecompressedPart;
            // The rewind is needed because libzip reads the file from its current position. On
            // success, release keeps TempFile from closing a FILE that libzip now owns.
            std::rewind(file);
            source = zip_source_filep(out, file, 0, -1);
            if (source) {
                it->second.release();  // libzip closes it
            }
        } else {
            // Copies the part's compressed bytes untouched. libzip reads added sources only when
            // the output is closed, so archive_ must stay open until zipOutput.close().
            source = zip_source_zip(out, archive_, src, ZIP_FL_COMPRESSED, 0, -1);
        }
        if (!source) {
            fail("cannot copy the part \"" + name + "\"");
        }
        // zip_dir_add takes no source, so a folder's source is freed at once. A file's source
        // belongs to out only after zip_file_add succeeds, so on failure it is freed here.
        const zip_int64_t added = name.back() == '/'
                                      ? zip_dir_add(out, name.c_str(), ZIP_FL_ENC_GUESS)
                                      : zip_file_add(out, name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (name.back() == '/') {
            zip_source_free(source);
        }
        if (added < 0) {
            if (name.back() != '/') {
                zip_source_free(source);
            }
            fail("cannot add the part \"" + name + "\"");
        }
        const auto index = static_cast<zip_uint64_t>(added);
        // For example, in a draft, a replaced "xl/worksheets/sheet1.xml" is stored, while a
        // replaced part with another name is deflated at level 1.
        if (draftStored) {
            zip_set_file_compression(out, index, ZIP_CM_STORE, 0);
        } else if (isReplaced) {
            zip_set_file_compression(out, index, ZIP_CM_DEFLATE, newPartLevel);
        } else if (st.valid & ZIP_STAT_COMP_METHOD) {
            // The same method as the source, or libzip would deflate stored
            // parts instead of copying their bytes.
            zip_set_file_compression(out, index, static_cast<zip_int32_t>(st.comp_method), 0);
        }
        // The source entry's time is carried over only when libzip reported one.
        if (st.valid & ZIP_STAT_MTIME) {
            zip_file_set_mtime(out, index, st.mtime, 0);
        }
    }
    zipOutput.close();
}

}  // namespace engine::opc
