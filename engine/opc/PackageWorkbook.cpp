// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/PackageWorkbook.h"

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/XmlEdits.h"

namespace engine::opc {
namespace {

// Found through Package::find, so the stored name may differ in case.
const std::string kContentTypes = "[Content_Types].xml";

}  // namespace

PackageWorkbook::PackageWorkbook(std::unique_ptr<Package> package, std::string workbookPart)
    : package_(std::move(package)), workbookPart_(std::move(workbookPart)) {}

void PackageWorkbook::addWorksheet(const std::string& name, const std::string& part,
                                   const std::function<std::unique_ptr<Worksheet>()>& read) {
    try {
        worksheets_.push_back(read());
    } catch (const EngineError& e) {
        // The readers know the offset but not the sheet they read.
        const bool damaged = e.kind() != ErrorKind::UnsupportedFormat;
        throw EngineError(e,
                          "worksheet \"" + name + "\" (" + part + ") " +
                              (damaged ? "is damaged: " : "cannot be read: "),
                          part);
    }
}

void PackageWorkbook::write(OutputFile& out, NewParts newParts) const {
    Edits edits;
    bool trimmed = false;
    // Each sheet the trim changed writes its parts into edits. The workbook part is clipped only
    // if at least one sheet changed; if clipNames returns nothing, it is copied.
    for (const auto& sheet : worksheets_) {
        if (sheet->changed()) {
            writeSheet(*sheet, edits);
            trimmed = true;
        }
    }
    if (trimmed) {
        const std::string bytes = package_->read(workbookPart_, kMaxSmallPartSize);
        if (const auto clipped = clipNames(bytes)) {
            edits.replaced.emplace(workbookPart_, temporaryFileWith(*clipped));
        }
    }
    // Content types are edited after every sheet has added its dropped parts, so none are missed.
    dropContentTypes(edits);
    package_->write(out, std::move(edits.replaced), edits.dropped, newParts);
}

// A part left out must not keep its content type, or readers look for it.
void PackageWorkbook::dropContentTypes(Edits& edits) const {
    // Nothing dropped: the content types part is copied unchanged.
    if (edits.dropped.empty()) {
        return;
    }
    if (const auto types = package_->find(kContentTypes)) {
        std::string xml = package_->read(*types, kMaxSmallPartSize);
        for (const std::string& part : edits.dropped) {
            // Removes the Override whose PartName is the dropped name with a leading slash. For
            // example, "xl/tables/table1.xml" removes PartName="/xl/tables/table1.xml". A package
            // without a content types part is written without this edit.
            xml = withoutElements(xml, "Override", "PartName", "/" + part);
        }
        edits.replaced.emplace(*types, temporaryFileWith(xml));
    }
}

}  // namespace engine::opc
