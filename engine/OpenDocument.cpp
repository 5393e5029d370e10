// SPDX-License-Identifier: Apache-2.0
#include "engine/OpenDocument.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/cfb/CompoundFile.h"
#include "engine/core/EngineError.h"
#include "engine/ooxml/OoxmlWorkbook.h"
#include "engine/opc/Package.h"
#include "engine/opc/WorkbookPart.h"
#include "engine/xls/StreamLayout.h"
#include "engine/xls/XlsWorkbook.h"
#include "engine/xlsb/XlsbWorkbook.h"

namespace engine {
namespace {

// A workbook is always a regular file: opening a pipe or a device for
// reading could block for ever or read without end.
void checkIsRegularFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw EngineError(ErrorKind::CannotRead, "it is a folder, not a workbook file");
    }
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        throw EngineError(ErrorKind::CannotRead,
                          "it is not a regular file (a pipe, device or socket)");
    }
}

std::string leadingBytes(const std::string& path) {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        throw EngineError(ErrorKind::CannotRead,
                          std::string("cannot read the file (") + std::strerror(errno) + ")");
    }
    std::string magic(8, '\0');
    probe.read(magic.data(), static_cast<std::streamsize>(magic.size()));
    magic.resize(static_cast<std::size_t>(probe.gcount()));
    return magic;
}

bool isCompoundFile(const std::string& magic) {
    return magic == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

// Workbooks of the earliest binary versions are a bare record stream that
// starts with a BOF record (type 0x0009, 0x0209, 0x0409 or 0x0809).
bool isBareBiff(const std::string& magic) {
    return magic.size() >= 4 && magic[0] == 0x09 &&
           (magic[1] == 0x00 || magic[1] == 0x02 || magic[1] == 0x04 || magic[1] == 0x08);
}

// Whether the file holds an EncryptionInfo stream's name anywhere. Directory
// entry names are UTF-16LE, so the name is looked for in that form; this
// still tells an encrypted package whose compound file cannot be read.
bool mentionsEncryptionInfo(const std::string& path) {
    static const std::string kMarker = [] {
        std::string m;
        for (char ch : std::string("EncryptionInfo")) {
            m += ch;
            m += '\0';
        }
        return m;
    }();
    std::ifstream in(path, std::ios::binary);
    std::string window;
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        window.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (window.find(kMarker) != std::string::npos) {
            return true;
        }
        if (window.size() > kMarker.size()) {
            window.erase(0, window.size() - kMarker.size());
        }
    }
    return false;
}

// A compound file holds a legacy binary workbook (a "Workbook" or "Book"
// stream) or, when it carries an EncryptionInfo stream, an encrypted OOXML
// package.
std::unique_ptr<WorkbookDocument> openCompoundFile(const std::string& path) {
    std::optional<cfb::CompoundFile> file;
    try {
        file.emplace(cfb::CompoundFile::open(path));
    } catch (const EngineError& e) {
        if (mentionsEncryptionInfo(path)) {
            throw EngineError(ErrorKind::PasswordProtected, xls::kEncrypted);
        }
        // The container's own reason ("a sector chain loops") means little
        // to a user without saying which container it is.
        if (e.kind() == ErrorKind::DamagedPackage) {
            throw EngineError(e, "the legacy workbook's container is damaged: ");
        }
        throw;
    }
    if (file->child(0, u"EncryptionInfo")) {
        throw EngineError(ErrorKind::PasswordProtected, xls::kEncrypted);
    }
    return xls::openWorkbook(std::move(*file));
}

std::unique_ptr<WorkbookDocument> openPackage(const std::string& path) {
    auto package = std::make_unique<opc::Package>(path);
    const opc::Package& parts = *package;
    const std::string workbookPart = opc::workbookPartOf(*package);
    auto document = workbookPart.ends_with(".bin")
                        ? xlsb::openWorkbook(std::move(package), workbookPart)
                        : ooxml::openWorkbook(std::move(package), workbookPart);
    // Last, so the parts the open already read whole are not inflated twice.
    parts.checkUnreadParts();
    return document;
}

}  // namespace

std::unique_ptr<WorkbookDocument> openDocument(const std::string& path) {
    checkIsRegularFile(path);
    const std::string magic = leadingBytes(path);
    if (isCompoundFile(magic)) {
        return openCompoundFile(path);
    }
    if (isBareBiff(magic)) {
        throw EngineError(ErrorKind::UnsupportedFormat,
                          "a legacy binary workbook of an early version (.xls); this format is "
                          "not supported yet");
    }
    if (magic.size() < 4 || magic[0] != 'P' || magic[1] != 'K') {
        throw EngineError(ErrorKind::NotAWorkbook, "not a workbook (not a zip package)");
    }
    return openPackage(path);
}

}  // namespace engine
