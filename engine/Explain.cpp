// SPDX-License-Identifier: Apache-2.0
#include "engine/Explain.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/OpenDocument.h"
#include "engine/bytes/AsciiCase.h"
#include "engine/bytes/Utf16.h"
#include "engine/cfb/CompoundFile.h"
#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/Package.h"
#include "engine/opc/XmlReader.h"
#include "engine/opc/ZipLayout.h"
#include "engine/xls/StreamLayout.h"
#include "engine/xls/WorkbookStream.h"
#include "engine/xlsb/RecordReader.h"

namespace engine {
namespace {

// By the names applications give parts; a part named otherwise is "other".
std::string kindOf(const std::string& name) {
    // Needles are checked in table order against the lowercased name, and the first hit wins. For
    // example, xl/worksheets/_rels/sheet1.xml.rels contains _rels/ before worksheets/ is tried, so
    // it counts as relationships.
    static const std::vector<std::pair<std::string, std::string>> kinds = {
        {"_rels/", "relationships"},
        {"thumbnail", "picture"},
        {"worksheets/", "worksheet"},
        {"sharedstrings", "shared strings"},
        {"/styles.", "styles"},
        {"drawings/", "drawing"},
        {"media/", "picture"},
        {"pivotcache", "pivot cache"},
        {"pivottables/", "pivot table"},
        {"vbaproject", "VBA"},
        {"charts/", "chart"},
        {"embeddings/", "embedded object"},
        {"externallinks/", "external link"},
        {"comments", "comments"},
        {"theme/", "theme"},
        {"calcchain", "calculation chain"},
    };
    const std::string low = asciiLower(name);
    for (const auto& [needle, kind] : kinds) {
        if (low.find(needle) != std::string::npos) {
            return kind;
        }
    }
    return "other";
}

std::string readHead(const std::string& path) {
    // Reads up to the first eight bytes; a shorter file gives a shorter string.
    std::string head(8, '\0');
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        throw EngineError(ErrorKind::CannotRead, "the file cannot be read");
    }
    head.resize(std::fread(head.data(), 1, head.size(), f.get()));
    return head;
}

// Counts the cell formats (cellXfs/xf) and named styles (cellStyles/cellStyle).
void countXmlStyles(const std::string& xml, const std::string& name, PartFigures& part) {
    int inside = 0;  // depth of the open cellXfs or cellStyles, 0 outside
    std::string container;
    std::int64_t formats = 0, styles = 0;
    opc::readXml(xml, name, [&](const opc::XmlStart& e) {
        // Only start tags are seen, so leaving a container shows up as the next start at its depth
        // or shallower, which ends the count.
        if (inside != 0 && e.depth <= inside) {
            inside = 0;
        }
        if (e.local == "cellXfs" || e.local == "cellStyles") {
            inside = e.depth;
            container = std::string(e.local);
        } else if (inside != 0 && e.depth == inside + 1) {
            formats += container == "cellXfs" && e.local == "xf";
            styles += container == "cellStyles" && e.local == "cellStyle";
        }
    });
    part.cellFormats = formats;
    part.namedStyles = styles;
}

// The same from records: BrtXF inside BrtBeginCellXFs, BrtStyle inside
// BrtBeginStyles.
void countRecordStyles(const std::string& bytes, const std::string& name, PartFigures& part) {
    xlsb::RecordReader reader(std::string_view(bytes), name);
    xlsb::Record record;
    std::uint32_t open = 0;
    std::int64_t formats = 0, styles = 0;
    while (reader.next(record)) {
        // A begin record opens its span and an end record closes it. A record counts when its type
        // matches the span that is open.
        if (record.type == 617 || record.type == 619) {
            open = record.type;
        } else if (record.type == 618 || record.type == 620) {
            open = 0;
        }
        formats += open == 617 && record.type == 47;
        styles += open == 619 && record.type == 48;
    }
    part.cellFormats = formats;
    part.namedStyles = styles;
}

void explainPackage(const std::string& path, WorkbookFigures& figures) {
    figures.container = "zip package";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        throw EngineError(ErrorKind::CannotRead, "the file cannot be read");
    }
    // Parts are listed from the zip layout before the package is opened, so they stay listed even
    // if the package itself turns out to be unreadable.
    const opc::ZipLayout zip = opc::readZipLayout(f.get());
    for (const opc::ZipEntry& e : zip.entries) {
        if (!e.isFolder()) {
            figures.parts.push_back({e.name, kindOf(e.name), e.compressedSize, e.size, {}, {}});
        }
    }
    std::unique_ptr<opc::Package> package;
    try {
        package = std::make_unique<opc::Package>(path);
    } catch (const EngineError& e) {
        // With no readable package, the style counts stay unset and this one damage entry covers
        // it.
        figures.damage.push_back(damageOf("package", e));
        return;
    }
    for (PartFigures& part : figures.parts) {
        if (part.kind != "styles") {
            continue;
        }
        try {
            // Style parts are read with the small-part limit. A name ending in .bin, in any case,
            // is read as records and the rest as XML. Each part that fails adds its own damage,
            // and the others are still counted.
            const std::string bytes = package->read(part.name, kMaxSmallPartSize);
            if (asciiLower(part.name).ends_with(".bin")) {
                countRecordStyles(bytes, part.name, part);
            } else {
                countXmlStyles(bytes, part.name, part);
            }
        } catch (const EngineError& e) {
            figures.damage.push_back(damageOf(part.name, e));
        }
    }
}

// Every stream with its storage path. The tree is walked with a list of its
// own, never by recursion: a file may chain any number of siblings.
void listStreams(const cfb::CompoundFile& file, WorkbookFigures& figures) {
    const auto& entries = file.entries();
    if (entries.empty()) {
        return;
    }
    // seen stops an entry from being reached twice, so a tree whose links loop still ends.
    std::vector<bool> seen(entries.size(), false);
    struct Pending {
        std::uint32_t id;
        std::string folder;
    };
    // Entry 0 is the root, and the walk starts at its child with an empty folder.
    std::vector<Pending> pending{{entries[0].child, ""}};
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        if (next.id >= entries.size() || seen[next.id]) {
            continue;
        }
        seen[next.id] = true;
        const cfb::Entry& e = entries[next.id];
        const std::string name = next.folder + utf16ToUtf8(e.name);
        if (e.type == cfb::EntryType::Stream) {
            // A stream is listed with its size as both its compressed and its full size.
            figures.parts.push_back({name, "stream", e.size, e.size, {}, {}});
        } else if (e.type == cfb::EntryType::Storage) {
            pending.push_back({e.child, name + "/"});
        }
        // Left is pushed last and taken first, so a left sibling's whole subtree is listed before
        // the right one, and a storage's contents come after both.
        pending.push_back({e.right, next.folder});
        pending.push_back({e.left, next.folder});
    }
}

// Each sheet's substream size, by sheet name, from the workbook stream.
std::vector<std::pair<std::string, std::uint64_t>> sheetRecordBytes(const cfb::CompoundFile& file) {
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    // Without a workbook stream there are no sheet sizes, and no damage is recorded.
    const auto stream = xls::findWorkbookStream(file);
    if (!stream) {
        return sizes;
    }
    const std::string bytes = file.readStream(stream->entry);
    for (const xls::SheetEntry& sheet : xls::readLayout(bytes, stream->where).sheets) {
        sizes.emplace_back(sheet.name, sheet.end - sheet.begin);
    }
    return sizes;
}

void explainCompoundFile(const std::string& path, WorkbookFigures& figures) {
    figures.container = "compound file";
    const cfb::CompoundFile file = cfb::CompoundFile::open(path);
    listStreams(file, figures);
    // Only a top-level stream named exactly EncryptedPackage matches, since deeper names carry
    // their folder.
    figures.encrypted =
        std::any_of(figures.parts.begin(), figures.parts.end(),
                    [](const PartFigures& p) { return p.name == "EncryptedPackage"; });
    // A workbook stream that cannot be laid out is recorded as damage, and the streams already
    // listed stay.
    try {
        figures.sheetRecordBytes = sheetRecordBytes(file);
    } catch (const EngineError& e) {
        figures.damage.push_back(damageOf("workbook stream", e));
    }
}

void explainSheets(const std::string& path, WorkbookFigures& figures) {
    // The workbook is opened in full through openDocument to read each sheet's extent.
    const auto document = openDocument(path);
    for (const auto& sheet : document->worksheets()) {
        const SheetExtent& x = sheet->extent();
        addSheet(figures, SheetFigures{sheet->name(),
                                       sheet->usedRange(),
                                       x.lastContentRow,
                                       x.lastContentRowColumn,
                                       x.lastContentColumn,
                                       x.lastContentColumnRow,
                                       {}});
    }
}

}  // namespace

Damage damageOf(const std::string& where, const errors::Error& e) {
    // An error that names a file gives its reason without the name; one that names none gives its
    // whole message.
    return Damage{e.kind(), where, e.place().part, e.place().offset,
                  e.file().empty() ? e.what() : e.reason()};
}

void addSheet(WorkbookFigures& figures, const SheetInfo& sheet) {
    addSheet(figures, SheetFigures{sheet.name,
                                   sheet.usedRange,
                                   sheet.lastContentRow,
                                   sheet.lastContentRowColumn,
                                   sheet.lastContentColumn,
                                   sheet.lastContentColumnRow,
                                   {}});
}

void addSheet(WorkbookFigures& figures, SheetFigures sheet) {
    // Record sizes are matched by sheet name. A later entry with the same name overrides an
    // earlier one, and a sheet with no entry keeps recordBytes as given.
    for (const auto& [name, bytes] : figures.sheetRecordBytes) {
        if (name == sheet.name) {
            sheet.recordBytes = bytes;
        }
    }
    figures.sheets.push_back(std::move(sheet));
}

WorkbookFigures explainWorkbook(const std::string& path) {
    WorkbookFigures figures = explainContainer(path);
    // Sheet failures are recorded under worksheets, after any container damage. An exception that
    // is not an engine error gets no kind.
    try {
        explainSheets(path, figures);
    } catch (const EngineError& e) {
        figures.damage.push_back(damageOf("worksheets", e));
    } catch (const std::exception& e) {
        figures.damage.push_back(Damage{{}, "worksheets", {}, {}, e.what()});
    }
    return figures;
}

WorkbookFigures explainContainer(const std::string& path) {
    WorkbookFigures figures;
    figures.container = "unknown";
    std::error_code error;
    figures.fileSize = std::filesystem::file_size(path, error);
    try {
        // Told as an open tells it, so both name the same container.
        const Container container = containerOf(readHead(path));
        if (container == Container::ZipPackage) {
            explainPackage(path, figures);
        } else if (container == Container::CompoundFile) {
            explainCompoundFile(path, figures);
        } else {
            figures.damage.push_back(Damage{ErrorKind::NotAWorkbook,
                                            "container",
                                            {},
                                            {},
                                            "neither a zip package nor a compound file"});
        }
    } catch (const EngineError& e) {
        figures.damage.push_back(damageOf("container", e));
    } catch (const std::exception& e) {
        figures.damage.push_back(Damage{{}, "container", {}, {}, e.what()});
    }
    // Sorts the largest compressed part first. The sort is stable, so parts of equal size keep the
    // order they were listed in.
    std::stable_sort(
        figures.parts.begin(), figures.parts.end(),
        [](const PartFigures& a, const PartFigures& b) { return a.compressed > b.compressed; });
    return figures;
}

}  // namespace engine
