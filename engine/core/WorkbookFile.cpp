#include "engine/core/WorkbookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "automation/Automation.h"
#include "engine/core/DiskFile.h"
#include "engine/core/EngineError.h"

namespace engine {
namespace {

// The mode a new file gets from the process's umask, read without changing it.
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 0644;
}

// A replaced workbook keeps its permissions and a new one gets what the
// user's umask allows, in both cases no wider than the workbook opened: a
// private input never gives a readable copy. A link at the target is
// replaced by the rename, never written through, so its mode is not asked.
mode_t modeForTarget(const std::string& target, const std::string& input) {
    struct stat existing {};
    const mode_t wanted = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                              ? existing.st_mode & 07777
                              : newFileMode();
    struct stat opened {};
    return ::stat(input.c_str(), &opened) == 0 ? wanted & (opened.st_mode | ~mode_t{0777}) : wanted;
}

std::string folderOf(const std::string& path) {
    const auto folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

WorkbookFile::WorkbookFile(std::string path, const DocumentOpener& open) : path_(std::move(path)) {
    try {
        document_ = open(path_);
    } catch (const EngineError& e) {
        throw automation::Error("Cannot open " + path_ + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw automation::Error("Cannot open " + path_ + ": not enough memory");
    }
}

void WorkbookFile::saveAs(const std::string& target, const OutputWrapper& wrap) const {
    if (target.empty()) {
        throw automation::Error("Cannot save the workbook: no file name was given");
    }
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        throw automation::Error("Cannot save " + target + ": cannot create a file in its folder (" +
                                systemReason(errno) + ")");
    }
    try {
        DiskFile disk(fd);
        if (::fchmod(fd, modeForTarget(target, path_)) != 0) {
            throw EngineError(ErrorKind::WriteFailed, systemReason(errno));
        }
        if (wrap) {
            document_->write(*wrap(disk));
        } else {
            document_->write(disk);
        }
        disk.finish();
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            throw EngineError(ErrorKind::WriteFailed, "cannot move the written file into place (" +
                                                          systemReason(errno) + ")");
        }
        syncFolder(folderOf(target));
    } catch (const std::bad_alloc&) {
        ::unlink(temp.c_str());
        throw automation::Error("Cannot save " + target + ": not enough memory");
    } catch (const std::exception& e) {
        ::unlink(temp.c_str());
        throw automation::Error("Cannot save " + target + ": " + e.what());
    }
}

}  // namespace engine
