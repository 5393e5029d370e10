// SPDX-License-Identifier: Apache-2.0
#include "engine/core/RecompressedSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/core/DiskFile.h"
#include "engine/core/EngineError.h"
#include "engine/core/WorkbookFile.h"

namespace engine {
namespace {

// The package as written, before recompression: a file of its own in the
// temporary folder, since the recompressing threads each read it at their
// own offsets. It goes when the save ends, whether the save worked or not.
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
        path_ = pattern;
    }
    ~TemporaryPackage() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        ::unlink(path_.c_str());
    }
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;

    const std::string& path() const { return path_; }
    // The descriptor, for a DiskFile to own and close.
    int take() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace

bool isZipPackage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && std::string(magic, 4) == std::string("PK\x03\x04", 4);
}

void saveRecompressed(const automation::SaveArgs& args, const std::string& input,
                      const std::function<void(OutputFile& out)>& write,
                      const PackageRecompressor& recompress) {
    saveChecked(args.fileName, input, [&](OutputFile& out) {
        TemporaryPackage package;
        {
            DiskFile file(package.take());
            write(file);
        }
        recompress(package.path(), out, args);
    });
}

}  // namespace engine
