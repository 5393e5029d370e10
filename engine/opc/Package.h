// SPDX-License-Identifier: Apache-2.0
// The workbook's zip package: the only module that calls libzip.
//
// Opening checks what the file is (zip package, compound file, anything else)
// and refuses part names that could escape the package or collide. Parts are
// read whole (small ones) or streamed (worksheets), both bounded against zip
// bombs. Writing copies every unchanged part's compressed bytes as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/bytes/OutputFile.h"
#include "engine/core/MemoryBudget.h"
#include "engine/core/NewParts.h"
#include "engine/opc/Inflater.h"
#include "engine/opc/TempFile.h"
#include "engine/opc/XmlProlog.h"

struct zip;
struct zip_file;

namespace engine::opc {

struct ZipLayout;

class Package {
  public:
    // Throws EngineError with the reason the file is not a readable package.
    explicit Package(const std::string& path);
    // The same for a package held in memory, without a file system.
    struct InMemory {
        std::string bytes;
    };
    explicit Package(InMemory package);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Part names in package order (without a leading '/').
    const std::vector<std::string>& partNames() const { return names_; }
    // The part's name as stored, matched without regard to ASCII case.
    std::optional<std::string> find(const std::string& name) const;
    // The whole inflated part; throws Corrupt when missing or past `limit`.
    std::string read(const std::string& name, std::uint64_t limit) const;

    // Reads to its end every part no open step has read whole, so a damaged
    // part (a wrong CRC, a size other than declared, a document type
    // declaration) is refused at open instead of being copied into the saved
    // workbook. Also refuses a package without its content types part.
    void checkUnreadParts() const;

    // The workbook-wide budget for bytes held outside the cell data.
    MemoryBudget& heldOutsideCells() const { return held_; }

    // Streams one part's inflated bytes.
    class Stream {
      public:
        Stream(const Package& package, const std::string& name);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        // Up to n bytes; 0 at the end. Throws EngineError on damaged data.
        std::size_t read(char* buffer, std::size_t n);
        // The size the part declares it inflates to.
        std::uint64_t size() const { return size_; }

      private:
        std::size_t readStored(char* buffer, std::size_t n);

        const Package& package_;
        zip_file* file_ = nullptr;
        // Set when this build's own inflater reads the deflated bytes that
        // file_ then hands out; otherwise libzip inflates with zlib.
        std::unique_ptr<PartInflater> own_;
        std::string name_;
        std::size_t index_ = 0;
        std::uint64_t size_ = 0, done_ = 0;
        XmlPrologWatch prolog_;
    };

    // Writes the package to `out`: each part in order, replaced parts from
    // their files, the others with their compressed bytes copied, the
    // dropped ones left out; replaced parts deflated at zlib's usual level,
    // or at its fastest for a draft. Throws EngineError; a failed write keeps
    // the output file's own reason.
    void write(OutputFile& out, std::map<std::string, TempFile> replaced,
               const std::set<std::string>& dropped = {},
               NewParts newParts = NewParts::Final) const;

  private:
    void listParts(const ZipLayout& layout);
    // Closes the archive when its parts cannot be listed.
    void listPartsOrClose(const std::function<ZipLayout()>& layout);
    std::int64_t indexOf(const std::string& name) const;
    std::string bytes_;  // the package itself, when opened from memory
    zip* archive_ = nullptr;
    InflaterKind inflater_ = inflaterKind();
    std::vector<std::string> names_;
    std::map<std::string, std::int64_t> lowerIndex_;
    // Parts read to their end, so their CRC and size were checked.
    mutable std::vector<bool> readWhole_;
    mutable std::uint64_t inflated_ = 0;
    mutable MemoryBudget held_;
};

}  // namespace engine::opc
