// SPDX-License-Identifier: Apache-2.0
#include "engine/OpenDocument.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// An EncryptionInfo stream's name as directory entries store it (UTF-16LE).
const std::string& encryptionInfoName() {
    static const std::string kMarker = [] {
        std::string m;
        for (char ch : std::string("EncryptionInfo")) {
            m += ch;
            m += '\0';
        }
        return m;
    }();
    return kMarker;
}

// Whether the file holds an EncryptionInfo stream's name anywhere; this
// still tells an encrypted package whose compound file cannot be read.
bool mentionsEncryptionInfo(const std::string& path) {
    const std::string& marker = encryptionInfoName();
    std::ifstream in(path, std::ios::binary);
    std::string window;
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        window.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (window.find(marker) != std::string::npos) {
            return true;
        }
        if (window.size() > marker.size()) {
            window.erase(0, window.size() - marker.size());
        }
    }
    return false;
}

// A compound file holds a legacy binary workbook (a "Workbook" or "Book"
// stream) or, when it carries an EncryptionInfo stream, an encrypted OOXML
// package. `encrypted` looks through the raw bytes when the container
// cannot be read.
std::unique_ptr<WorkbookDocument> openCompoundFile(const std::function<cfb::CompoundFile()>& open,
                                                   const std::function<bool()>& encrypted) {
    std::optional<cfb::CompoundFile> file;
    try {
        file.emplace(open());
    } catch (const EngineError& e) {
        if (encrypted()) {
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

std::unique_ptr<WorkbookDocument> openPackage(std::unique_ptr<opc::Package> package) {
    const opc::Package& parts = *package;
    const std::string workbookPart = opc::workbookPartOf(*package);
    auto document = workbookPart.ends_with(".bin")
                        ? xlsb::openWorkbook(std::move(package), workbookPart)
                        : ooxml::openWorkbook(std::move(package), workbookPart);
    // Last, so the parts the open already read whole are not inflated twice.
    parts.checkUnreadParts();
    return document;
}

// Refuses what is not a workbook container this engine reads.
void checkContainer(Container container) {
    if (container == Container::EarlyBinary) {
        throw EngineError(ErrorKind::UnsupportedFormat,
                          "a legacy binary workbook of an early version (.xls); this format is "
                          "not supported yet");
    }
    if (container == Container::Unknown) {
        throw EngineError(ErrorKind::NotAWorkbook, "not a workbook (not a zip package)");
    }
}

}  // namespace

Container containerOf(std::string_view magic) {
    if (magic == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return Container::CompoundFile;
    }
    // Workbooks of the earliest binary versions are a bare record stream
    // that starts with a BOF record (type 0x0009, 0x0209, 0x0409 or 0x0809).
    if (magic.size() >= 4 && magic[0] == 0x09 &&
        (magic[1] == 0x00 || magic[1] == 0x02 || magic[1] == 0x04 || magic[1] == 0x08)) {
        return Container::EarlyBinary;
    }
    if (magic.size() >= 4 && magic[0] == 'P' && magic[1] == 'K') {
        return Container::ZipPackage;
    }
    return Container::Unknown;
}

std::unique_ptr<WorkbookDocument> openDocument(const std::string& path) {
    checkIsRegularFile(path);
    const Container container = containerOf(leadingBytes(path));
    checkContainer(container);
    if (container == Container::CompoundFile) {
        return openCompoundFile([&] { return cfb::CompoundFile::open(path); },
                                [&] { return mentionsEncryptionInfo(path); });
    }
    return openPackage(std::make_unique<opc::Package>(path));
}

std::unique_ptr<WorkbookDocument> openDocumentFromBytes(std::string bytes) {
    const Container container = containerOf(std::string_view(bytes).substr(0, 8));
    checkContainer(container);
    if (container == Container::CompoundFile) {
        // Looked for before the container takes the bytes.
        const bool mentioned = bytes.find(encryptionInfoName()) != std::string::npos;
        return openCompoundFile([&] { return cfb::CompoundFile::fromBytes(std::move(bytes)); },
                                [&] { return mentioned; });
    }
    return openPackage(std::make_unique<opc::Package>(opc::Package::InMemory{std::move(bytes)}));
}

}  // namespace engine
