// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/OoxmlWorkbook.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/ooxml/BuiltInNames.h"
#include "engine/ooxml/TablePart.h"
#include "engine/ooxml/WorksheetIndex.h"
#include "engine/ooxml/WorksheetWriter.h"
#include "engine/opc/PackageWorkbook.h"
#include "engine/opc/Relationships.h"
#include "engine/opc/SheetParts.h"
#include "engine/opc/XmlReader.h"
#include "engine/sheet/CellRef.h"

namespace engine::ooxml {
namespace {

// A sheet as the workbook part lists it: its name and the relationship id that leads to its part.
struct SheetEntry {
    std::string name, relationshipId;
};

// Reads the workbook part up to kMaxSmallPartSize and returns its sheets in document order; a root
// other than workbook throws NotAWorkbook.
std::vector<SheetEntry> readSheetList(const opc::Package& package,
                                      const std::string& workbookPart) {
    const std::string text = package.read(workbookPart, kMaxSmallPartSize);
    std::vector<SheetEntry> sheets;
    bool root = false;
    opc::readXml(text, workbookPart, [&](const opc::XmlStart& e) {
        if (e.depth == 1) {
            if (e.local != "workbook") {
                throw EngineError(ErrorKind::NotAWorkbook,
                                  "the workbook part \"" + workbookPart + "\" is not a workbook");
            }
            root = true;
        }
        // Depth 3 is workbook, sheets, sheet, so sheet elements at any other depth are not taken;
        // the id attribute is matched by local name.
        if (e.local == "sheet" && e.depth == 3) {
            sheets.push_back({e.attribute("name"), e.attribute("id")});
        }
    });
    // Only a part with no element at depth 1 at all gets here, so it counts as damaged rather than
    // as not a workbook.
    if (!root) {
        throw EngineError(ErrorKind::DamagedPart,
                          "the workbook part \"" + workbookPart + "\" is empty");
    }
    return sheets;
}

// What saving needs beyond the core's bookkeeping: the part, the bytes
// around the cell data, and the table parts to rewrite.
class OoxmlWorksheet : public Worksheet {
  public:
    // The base class is built first, so extentOf takes the extent out of `index` and reads
    // `tables` before both are moved into the members.
    OoxmlWorksheet(std::string name, std::string partName, WorksheetIndex index,
                   std::vector<TablePart> tables)
        : Worksheet(std::move(name), extentOf(index, tables)),
          partName_(std::move(partName)),
          index_(std::move(index)),
          tables_(std::move(tables)) {}

    const std::string& partName() const { return partName_; }
    const WorksheetIndex& index() const { return index_; }
    const std::vector<TablePart>& tables() const { return tables_; }

  private:
    // The extent moves to the core, so the rows are held once.
    static SheetExtent extentOf(WorksheetIndex& index, const std::vector<TablePart>& tables) {
        // The index keeps a moved-from extent after this; each table adds its name, ref, header
        // rows and totals rows to the core's extent.
        SheetExtent extent = std::move(index.extent);
        for (const TablePart& t : tables) {
            extent.tables.push_back({t.name, t.ref, t.headerRows, t.totalsRows});
        }
        return extent;
    }

    std::string partName_;
    WorksheetIndex index_;
    std::vector<TablePart> tables_;
};

class OoxmlWorkbook : public opc::PackageWorkbook {
  public:
    OoxmlWorkbook(std::unique_ptr<opc::Package> package, std::string workbookPart)
        : PackageWorkbook(std::move(package), std::move(workbookPart)) {
        // Opening runs in the constructor, so a damaged part or worksheet makes construction
        // throw.
        open();
    }

    Format format() const override { return Format::Workbook; }

  private:
    void open();
    void writeSheet(const Worksheet& base, Edits& edits) const override;
    std::optional<std::string> clipNames(const std::string& bytes) const override;
};

void OoxmlWorkbook::open() {
    const auto sheets = readSheetList(*package_, workbookPart_);
    opc::SheetParts parts(*package_, workbookPart_);
    for (const auto& sheet : sheets) {
        // A listed sheet for which worksheetPart returns nothing is not added, so it is neither
        // trimmed nor rewritten.
        if (const auto part = parts.worksheetPart(sheet.name, sheet.relationshipId)) {
            addWorksheet(sheet.name, *part, [&] {
                return std::make_unique<OoxmlWorksheet>(sheet.name, *part,
                                                        scanWorksheet(*package_, *part),
                                                        readTables(*package_, *part));
            });
        }
    }
}

void OoxmlWorkbook::writeSheet(const Worksheet& base, Edits& edits) const {
    // The cast holds because open adds each worksheet as an OoxmlWorksheet.
    const auto& sheet = static_cast<const OoxmlWorksheet&>(base);
    // The worksheet part is replaced by the written one, whose dimension is the used range as
    // text, e.g. A1:D20.
    edits.replaced.emplace(
        sheet.partName(),
        writeWorksheet(*package_, sheet.partName(), sheet.index(), sheet.deletedRows(),
                       sheet.deletedColumns(), rangeName(sheet.usedRange())));
    for (const TablePart& table : sheet.tables()) {
        const std::string xml = package_->read(table.partName, kMaxSmallPartSize);
        const std::string rewritten =
            rewriteTable(xml, sheet.deletedRows(), sheet.deletedColumns());
        // A table whose text comes back unchanged gets no replacement.
        if (rewritten != xml) {
            edits.replaced.emplace(table.partName, opc::temporaryFileWith(rewritten));
        }
    }
}

std::optional<std::string> OoxmlWorkbook::clipNames(const std::string& bytes) const {
    std::vector<SheetTrim> trims;
    // Only sheets that changed contribute to the trim list; the others leave their names as
    // written.
    for (const auto& sheet : worksheets_) {
        if (sheet->changed()) {
            trims.push_back(
                {sheet->name(),
                 {&sheet->deletedRows(), &sheet->deletedColumns(), sheet->usedRange()}});
        }
    }
    std::string clipped = clipBuiltInNames(bytes, trims);
    // Returns nullopt rather than an identical copy when clipping changed nothing.
    if (clipped == bytes) {
        return std::nullopt;
    }
    return clipped;
}

}  // namespace

std::unique_ptr<WorkbookDocument> openWorkbook(std::unique_ptr<opc::Package> package,
                                               const std::string& workbookPart) {
    // Construction opens the package, so any EngineError from reading it reaches the caller here.
    return std::make_unique<OoxmlWorkbook>(std::move(package), workbookPart);
}

}  // namespace engine::ooxml
