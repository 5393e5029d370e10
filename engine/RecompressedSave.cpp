// SPDX-License-Identifier: Apache-2.0
#include "engine/RecompressedSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/WorkbookFile.h"
#include "engine/bytes/DiskFile.h"
#include "engine/core/EngineError.h"

namespace engine {
namespace {

// The package as written, before recompression: a file of its own in the
// temporary folder, since the recompressing threads each open it to read at
// their own offsets. Its name is removed at once and the file reached
// through the process's own descriptor table, so that a run killed
// mid-save leaves nothing behind; where that table cannot be read the name
// stays until the save ends, whether it worked or not.
class TemporaryPackage {
  public:
    TemporaryPackage() {
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(ignored);
        std::string pattern =
            (folder.empty() ? std::string("/tmp") : folder.string()) + "/tessaline-package-XXXXXX";
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) {
            throw EngineError(ErrorKind::WriteFailed,
                              "cannot create a temporary file to recompress the workbook in (" +
                                  systemReason(errno) + ")");
        }
        const std::string alias = "/proc/self/fd/" + std::to_string(fd_);
        if (::access(alias.c_str(), R_OK) == 0 && ::unlink(pattern.c_str()) == 0) {
            path_ = alias;
        } else {
            path_ = pattern;
            named_ = true;
        }
    }
    ~TemporaryPackage() {
        ::close(fd_);
        if (named_) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;

    // Where the package can be opened while this object lives.
    const std::string& path() const { return path_; }
    // A descriptor of its own for a DiskFile to write through and close;
    // the file stays open here for the readers.
    int writer() const {
        const int fd = ::dup(fd_);
        if (fd < 0) {
            throw EngineError(ErrorKind::WriteFailed,
                              "cannot open the temporary file to recompress the workbook in (" +
                                  systemReason(errno) + ")");
        }
        return fd;
    }

  private:
    int fd_ = -1;
    std::string path_;
    bool named_ = false;
};

}  // namespace

void throughTemporaryPackage(const std::function<void(OutputFile& out)>& write,
                             const std::function<void(const std::string& package)>& use) {
    TemporaryPackage package;
    {
        DiskFile file(package.writer());
        write(file);
    }
    use(package.path());
}

void saveRecompressed(const automation::SaveArgs& args, const std::string& input,
                      const std::function<void(OutputFile& out)>& write,
                      const PackageRecompressor& recompress) {
    saveChecked(args.fileName, input, [&](OutputFile& out) {
        throughTemporaryPackage(
            write, [&](const std::string& package) { recompress(package, out, args); });
    });
}

}  // namespace engine
