/*
 * Opens a workbook's zip package by path, after checking its leading bytes and the kind of file,
 * and gives read access to its parts by case-insensitive name. The constructor refuses folders,
 * non-regular files, compound files (telling encrypted ones from legacy ones) and early binary
 * record streams, each with a Corrupt reason. listParts then checks each entry name and fills
 * names_ in entry order, and lowerIndex_ from lowercased name to entry index. find, indexOf, read
 * and Stream all go through lowerIndex_, and Stream holds each part to its declared size. write
 * copies every entry, in the same order, into a new package, taking replaced parts from temporary
 * files.
 */
#include "Package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Corrupt.h"
#include "Limits.h"

namespace engine {
namespace {

// Lowercases byte by byte, passing each byte as unsigned char so tolower never sees a negative
// value; indexing and lookup both use it, so the two always agree.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

// Turns the code that zip_open reports into libzip's text; the init/fini pair releases what the
// error holds.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// A compound file holds either a legacy binary workbook or, when it carries
// an EncryptionInfo stream, an encrypted OOXML package. Directory entry names
// are UTF-16LE, so the stream name is looked for in that form.
std::string describeCompoundFile(const std::string& path) {
    // The name with a zero byte after each character, which is the UTF-16LE form of an ASCII name:
    // its 14 characters give a 28-byte marker.
    static const std::string kMarker = [] {
        std::string m;
        for (char ch : std::string("EncryptionInfo")) {
            m += ch;
            m += '\0';
        }
        return m;
    }();
    // A file that cannot be opened reads as empty, so the loop ends at once and the file is
    // described as a legacy binary workbook.
    std::ifstream in(path, std::ios::binary);
    std::string window;
    std::vector<char> chunk(1 << 16);
    // The stream turns false after a short last read, but the bytes of that read are appended and
    // searched in the same pass.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        window.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (window.find(kMarker) != std::string::npos) {
            return "the workbook is password-protected (encrypted); open it in a spreadsheet "
                   "application, "
                   "remove the password and try again";
        }
        // Only the last kMarker.size() bytes are kept between chunks. A marker that straddles two
        // chunks has at most 27 of its 28 bytes in the earlier one, so it is still found, while
        // memory stays near one chunk.
        if (window.size() > kMarker.size()) {
            window.erase(0, window.size() - kMarker.size());
        }
    }
    return "a legacy binary workbook (.xls); this format is not supported yet";
}

// Rejects names that could reach outside the package: empty, rooted, holding a backslash or a NUL,
// or having a ".." segment. Empty and "." segments pass.
void checkPartName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        throw Corrupt("the package has an invalid part name \"" + name + "\"");
    }
    std::size_t start = 0;
    // The <= lets a name ending in '/' (a folder entry) yield a last, empty segment. "xl/../a"
    // splits into "xl", ".." and "a", and it throws on the second.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string segment = name.substr(start, end - start);
        if (segment == "..") {
            throw Corrupt("the package has a part name leading outside it \"" + name + "\"");
        }
        start = end + 1;
    }
}

}  // namespace

Package::Package(const std::string& path) {
    // With the error_code overloads a failing query reads as false rather than throwing, so a
    // missing path falls through to the probe, which reports errno.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw Corrupt("it is a folder, not a workbook file");
    }
    // Opening a pipe or a device for reading could block for ever or read
    // without end; a workbook is always a regular file.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        throw Corrupt("it is not a regular file (a pipe, device or socket)");
    }
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        throw Corrupt(std::string("cannot read the file (") + std::strerror(errno) + ")");
    }
    // Zeroed so that bytes past a short read compare as 0; got says how many bytes are real, and
    // each check below requires enough of them.
    unsigned char magic[8] = {};
    probe.read(reinterpret_cast<char*>(magic), sizeof magic);
    const auto got = probe.gcount();
    probe.close();
    static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Only a full eight-byte match counts; describeCompoundFile then scans the whole file to say
    // whether it is encrypted or a legacy workbook.
    if (got == 8 && std::memcmp(magic, kCompound, 8) == 0) {
        throw Corrupt(describeCompoundFile(path));
    }
    // Workbooks of the earliest binary versions are a bare record stream that
    // starts with a BOF record (type 0x0009, 0x0209, 0x0409 or 0x0809).
    if (got >= 4 && magic[0] == 0x09 &&
        (magic[1] == 0x00 || magic[1] == 0x02 || magic[1] == 0x04 || magic[1] == 0x08)) {
        throw Corrupt(
            "a legacy binary workbook of an early version (.xls); this format is not "
            "supported yet");
    }
    // At least four bytes, starting with 'P' and 'K', are required before libzip is asked to open
    // the file.
    if (got < 4 || magic[0] != 'P' || magic[1] != 'K') {
        throw Corrupt("not a workbook (not a zip package)");
    }
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        throw Corrupt("the zip package is damaged or truncated (" + zipErrorText(code) + ")");
    }
    // A constructor that throws never runs the destructor, so a Corrupt from listParts must
    // discard the archive here, or it would stay open.
    try {
        listParts();
    } catch (...) {
        zip_discard(archive_);
        archive_ = nullptr;
        throw;
    }
}

void Package::listParts() {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            throw Corrupt("the zip package is damaged (entry " + std::to_string(i) +
                          " has no name)");
        }
        std::string name = raw;
        checkPartName(name);
        // checkPartName has already rejected empty names, so back() is defined. Folder entries
        // still go into names_ so that names_[i] stays the name of entry i, which find and write
        // rely on. They are not indexed, so find and read never reach them.
        if (name.back() == '/') {
            names_.push_back(name);  // a folder entry: copied, never read
            continue;
        }
        // Names that differ only in case collide in the lowercased index: "xl/A.xml" after
        // "xl/a.xml" is refused as a duplicate.
        if (!lowerIndex_.emplace(lower(name), i).second) {
            throw Corrupt("the package holds the part \"" + name + "\" twice");
        }
        names_.push_back(name);
    }
}

Package::~Package() {
    if (archive_) {
        zip_discard(archive_);
    }
}

// Returns the name as the package spells it: asking for "XL/Workbook.xml" gives "xl/workbook.xml"
// when that is what is stored.
std::optional<std::string> Package::find(const std::string& name) const {
    const auto it = lowerIndex_.find(lower(name));
    if (it == lowerIndex_.end()) {
        return std::nullopt;
    }
    return names_[static_cast<std::size_t>(it->second)];
}

// Unlike find, a missing part is an error here.
std::int64_t Package::indexOf(const std::string& name) const {
    const auto it = lowerIndex_.find(lower(name));
    if (it == lowerIndex_.end()) {
        throw Corrupt("the package has no part \"" + name + "\"");
    }
    return it->second;
}

// The limit is checked before each append, so a part of exactly limit bytes is accepted. The
// message shifts the limit down to whole MiB, so a limit of 100 << 20 reads "100 MB".
std::string Package::read(const std::string& name, std::uint64_t limit) const {
    Stream stream(*this, name);
    std::string text;
    char buffer[65536];
    // Stream::read returns 0 at the end of the part, which ends the loop.
    while (std::size_t got = stream.read(buffer, sizeof buffer)) {
        if (text.size() + got > limit) {
            throw Corrupt("the part \"" + name + "\" is larger than " +
                          std::to_string(limit >> 20) + " MB");
        }
        text.append(buffer, got);
    }
    return text;
}

Package::Stream::Stream(const Package& package, const std::string& name) : name_(name) {
    const auto index = static_cast<zip_uint64_t>(package.indexOf(name));
    zip_stat_t st;
    // The declared size is required, because it is what Stream::read checks the inflated bytes
    // against.
    if (zip_stat_index(package.archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        throw Corrupt("the part \"" + name + "\" cannot be read (" +
                      zip_strerror(package.archive_) + ")");
    }
    if (st.size > kMaxPartSize) {
        throw Corrupt("the part \"" + name +
                      "\" inflates to more than 4 GiB (refused as a zip bomb)");
    }
    size_ = st.size;
    file_ = zip_fopen_index(package.archive_, index, 0);
    if (!file_) {
        throw Corrupt("the part \"" + name + "\" cannot be read (" +
                      zip_strerror(package.archive_) + ")");
    }
}

Package::Stream::~Stream() {
    if (file_) {
        zip_fclose(file_);
    }
}

// done_ counts every inflated byte. A part that inflates beyond the size its entry declares is
// refused at the first read that passes that size.
std::size_t Package::Stream::read(char* buffer, std::size_t n) {
    const zip_int64_t got = zip_fread(file_, buffer, n);
    if (got < 0) {
        throw Corrupt("the part \"" + name_ + "\" is damaged (" + zip_file_strerror(file_) + ")");
    }
    done_ += static_cast<std::uint64_t>(got);
    if (done_ > size_) {
        throw Corrupt("the part \"" + name_ +
                      "\" inflates past its declared size (refused as a zip bomb)");
    }
    return static_cast<std::size_t>(got);
}

// replaced maps stored part names to temporary files holding their new content. The map is taken
// by value, and each file is handed over to libzip once a source has been made from it.
void Package::write(const std::string& path, std::map<std::string, TempFile> replaced) const {
    int code = 0;
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!out) {
        throw Corrupt("cannot create the package (" + zipErrorText(code) + ")");
    }
    // The reason is taken while out still holds its error; zip_discard then drops the new archive
    // without writing it.
    auto fail = [&](const std::string& what) {
        std::string reason = what + " (" + zip_strerror(out) + ")";
        zip_discard(out);
        throw Corrupt(reason);
    };
    // names_ is in entry order, so i is also the source entry's index.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        const auto src = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // Its result is not checked: zip_stat_init leaves valid empty, and only fields whose valid
        // flag is set are used below.
        zip_stat_index(archive_, src, 0, &st);
        zip_source_t* source = nullptr;
        auto it = replaced.find(name);
        const bool isReplaced = it != replaced.end();
        if (isReplaced) {
            // Flushed and rewound so that libzip reads the whole new content from its start.
            std::fflush(it->second.get());
            std::rewind(it->second.get());
            source = zip_source_filep(out, it->second.get(), 0, -1);
            if (source) {
                it->second.release();  // libzip closes it
            }
        } else {
            // ZIP_FL_COMPRESSED copies the entry's compressed bytes as they are, without inflating
            // and deflating them again.
            source = zip_source_zip(out, archive_, src, ZIP_FL_COMPRESSED, 0, -1);
        }
        if (!source) {
            fail("cannot copy the part \"" + name + "\"");
        }
        const zip_int64_t added = name.back() == '/'
                                      ? zip_dir_add(out, name.c_str(), ZIP_FL_ENC_GUESS)
                                      : zip_file_add(out, name.c_str(), source, ZIP_FL_ENC_GUESS);
        // zip_dir_add takes no source, so the one made for a folder entry is freed here.
        // zip_file_add owns its source only on success, so the source is freed below when adding
        // fails.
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
        // Replaced parts are deflated at level 6.
        if (isReplaced) {
            zip_set_file_compression(out, index, ZIP_CM_DEFLATE, 6);
        } else if (st.valid & ZIP_STAT_COMP_METHOD) {
            // The same method as the source, or libzip would deflate stored
            // parts instead of copying their bytes.
            zip_set_file_compression(out, index, static_cast<zip_int32_t>(st.comp_method), 0);
        }
        if (st.valid & ZIP_STAT_MTIME) {
            zip_file_set_mtime(out, index, st.mtime, 0);
        }
    }
    // zip_close is where the new archive is actually written.
    if (zip_close(out) != 0) {
        fail("cannot write the package");
    }
}

}  // namespace engine
