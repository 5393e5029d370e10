#include "WorkbookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "Automation.h"
#include "Corrupt.h"
#include "Limits.h"
#include "Relationships.h"
#include "WorksheetWriter.h"
#include "XmlReader.h"

namespace engine {
namespace {

struct SheetEntry {
    std::string name, relationshipId;
};

std::vector<SheetEntry> readSheetList(const Package& package, const std::string& workbookPart) {
    const std::string text = package.read(workbookPart, kMaxSmallPartSize);
    std::vector<SheetEntry> sheets;
    bool root = false;
    readXml(text, workbookPart, [&](const XmlStart& e) {
        if (e.depth == 1) {
            if (e.local != "workbook") {
                throw Corrupt("the workbook part \"" + workbookPart + "\" is not a workbook");
            }
            root = true;
        }
        if (e.local == "sheet" && e.depth == 3) {
            sheets.push_back({e.attribute("name"), e.attribute("id")});
        }
    });
    if (!root) {
        throw Corrupt("the workbook part \"" + workbookPart + "\" is empty");
    }
    return sheets;
}

std::string workbookPartOf(const Package& package) {
    for (const auto& r : readRelationships(package, "")) {
        if (r.isType("officeDocument") && !r.external) {
            if (!package.find(r.target)) {
                throw Corrupt("not a workbook (a broken relationship: the workbook part \"" +
                              r.target + "\" is missing)");
            }
            return *package.find(r.target);
        }
    }
    throw Corrupt("not a workbook (no workbook part in the package)");
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The mode a new file gets from the process's umask, read without changing it.
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 0644;
}

void syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        throw Corrupt(std::string("cannot reopen the written file (") + std::strerror(errno) + ")");
    }
    const int rc = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    if (rc != 0 && flags == O_RDONLY) {
        throw Corrupt(std::string("cannot flush the written file to disk (") +
                      std::strerror(saved) + ")");
    }
}

TempFile temporaryFileWith(const std::string& bytes) {
    TempFile file(std::tmpfile());
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        throw Corrupt(std::string("cannot write a temporary file (") + std::strerror(errno) + ")");
    }
    return file;
}

}  // namespace

WorkbookFile::WorkbookFile(std::string path) : path_(std::move(path)) {
    try {
        open();
    } catch (const Corrupt& e) {
        throw automation::Error("Cannot open " + path_ + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw automation::Error("Cannot open " + path_ + ": not enough memory");
    }
}

void WorkbookFile::open() {
    package_ = std::make_unique<Package>(path_);
    const std::string workbookPart = workbookPartOf(*package_);
    if (endsWith(workbookPart, ".bin")) {
        throw Corrupt("a binary workbook (.xlsb); this format is not supported yet");
    }
    const auto sheets = readSheetList(*package_, workbookPart);
    std::map<std::string, Relationship> relationships;
    for (auto& r : readRelationships(*package_, workbookPart)) {
        relationships.emplace(r.id, std::move(r));
    }
    for (const auto& sheet : sheets) {
        const auto it = relationships.find(sheet.relationshipId);
        if (it == relationships.end()) {
            throw Corrupt("a broken relationship: sheet \"" + sheet.name + "\" names \"" +
                          sheet.relationshipId + "\", which the workbook does not relate");
        }
        if (!it->second.isType("worksheet")) {
            continue;  // chart, dialog and macro sheets are not worksheets
        }
        const auto part = package_->find(it->second.target);
        if (!part || it->second.external) {
            throw Corrupt("a broken relationship: the part of sheet \"" + sheet.name + "\" (\"" +
                          it->second.target + "\") is missing");
        }
        // Each worksheet is rewritten on its own; two sheets on one part
        // would overwrite each other's trimming.
        for (const auto& known : worksheets_) {
            if (known->partName() == *part) {
                throw Corrupt("sheets \"" + known->name() + "\" and \"" + sheet.name +
                              "\" share the part \"" + *part + "\"");
            }
        }
        try {
            worksheets_.push_back(std::make_unique<Worksheet>(
                sheet.name, *part, scanWorksheet(*package_, *part), readTables(*package_, *part)));
        } catch (const Corrupt& e) {
            throw Corrupt("worksheet \"" + sheet.name + "\" (" + *part +
                          ") is damaged: " + e.what());
        }
    }
}

void WorkbookFile::saveAs(const std::string& target) const {
    if (target.empty()) {
        throw automation::Error("Cannot save the workbook: no file name was given");
    }
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        throw automation::Error("Cannot save " + target + ": cannot create a file in its folder (" +
                                std::strerror(errno) + ")");
    }
    ::close(fd);
    try {
        std::map<std::string, TempFile> replaced;
        for (const auto& sheet : worksheets_) {
            if (sheet->changed()) {
                replaced.emplace(sheet->partName(),
                                 writeWorksheet(*package_, sheet->partName(), sheet->index(),
                                                sheet->deletedRows(), sheet->deletedColumns(),
                                                rangeName(sheet->usedRange())));
                for (const TablePart& table : sheet->tables()) {
                    const std::string xml = package_->read(table.partName, kMaxSmallPartSize);
                    const std::string rewritten =
                        rewriteTable(xml, sheet->deletedRows(), sheet->deletedColumns());
                    if (rewritten != xml) {
                        replaced.emplace(table.partName, temporaryFileWith(rewritten));
                    }
                }
            }
        }
        package_->write(temp, std::move(replaced));
        ::chmod(temp.c_str(), newFileMode());
        syncPath(temp, O_RDONLY);
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            throw Corrupt(std::string("cannot move the written file into place (") +
                          std::strerror(errno) + ")");
        }
        const auto slash = target.rfind('/');
        syncPath(slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash)),
                 O_RDONLY | O_DIRECTORY);
    } catch (const std::exception& e) {
        ::unlink(temp.c_str());
        throw automation::Error("Cannot save " + target + ": " + e.what());
    }
}

}  // namespace engine
