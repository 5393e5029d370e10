// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/XlsbWorkbook.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/PackageWorkbook.h"
#include "engine/opc/Relationships.h"
#include "engine/opc/SheetParts.h"
#include "engine/opc/XmlEdits.h"
#include "engine/xlsb/BuiltInNames.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetList.h"
#include "engine/xlsb/SheetScan.h"
#include "engine/xlsb/SheetWriter.h"
#include "engine/xlsb/TablePart.h"

namespace engine::xlsb {
namespace {

// What saving needs beyond the core's bookkeeping: the sheet's part, its
// table parts, and its index part, which goes stale once the sheet changes.
class XlsbWorksheet : public Worksheet {
  public:
    // The scan's extent goes to the core Worksheet. Its tail and last row number are kept so that
    // rewriting can stop once only deleted rows remain.
    XlsbWorksheet(std::string name, SheetScan scan, std::string partName,
                  std::vector<std::string> tableParts, std::vector<opc::Relationship> indexes,
                  std::size_t listed)
        : Worksheet(std::move(name), std::move(scan.extent)),
          listed_(listed),
          partName_(std::move(partName)),
          tail_(std::move(scan.tail)),
          lastRowRecord_(scan.lastRowRecord),
          tableParts_(std::move(tableParts)),
          indexes_(std::move(indexes)) {}

    const std::string& partName() const { return partName_; }
    std::size_t listed() const { return listed_; }  // its place in the workbook's sheet list
    // The SheetTail returned here only views tail_, so it stays valid only while this worksheet
    // does.
    SheetTail tail() const { return SheetTail{tail_, lastRowRecord_}; }
    const std::vector<std::string>& tableParts() const { return tableParts_; }
    const std::vector<opc::Relationship>& indexes() const { return indexes_; }

  private:
    std::size_t listed_;
    std::string partName_;
    std::string tail_;
    std::int64_t lastRowRecord_ = 0;
    std::vector<std::string> tableParts_;
    std::vector<opc::Relationship> indexes_;
};

// The sheet list is read at construction, and each listed sheet with a worksheet part is handed to
// addWorksheet together with a function that reads it.
class XlsbWorkbook : public opc::PackageWorkbook {
  public:
    XlsbWorkbook(std::unique_ptr<opc::Package> package, std::string workbookPart)
        : PackageWorkbook(std::move(package), std::move(workbookPart)) {
        open();
    }

    Format format() const override { return Format::BinaryWorkbook; }

  private:
    void open();
    std::unique_ptr<XlsbWorksheet> readWorksheet(const std::string& name, const std::string& part,
                                                 std::size_t listed) const;
    void writeSheet(const Worksheet& base, Edits& edits) const override;
    std::optional<std::string> clipNames(const std::string& bytes) const override;

    // This counts every sheet-list entry, including those without a worksheet part, so clipNames
    // can index its targets by list position.
    std::size_t listed_ = 0;  // entries in the workbook's sheet list
};

void XlsbWorkbook::open() {
    const auto sheets =
        readSheetList(package_->read(workbookPart_, kMaxSmallPartSize), workbookPart_);
    opc::SheetParts parts(*package_, workbookPart_);
    listed_ = sheets.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Entries with no worksheet part are skipped, but i still counts them, so listed keeps
        // each sheet's position in the list.
        if (const auto part = parts.worksheetPart(sheets[i].name, sheets[i].relationshipId)) {
            addWorksheet(sheets[i].name, *part,
                         [&] { return readWorksheet(sheets[i].name, *part, i); });
        }
    }
}

std::unique_ptr<XlsbWorksheet> XlsbWorkbook::readWorksheet(const std::string& name,
                                                           const std::string& part,
                                                           std::size_t listed) const {
    // The part is streamed through the reader in chunks rather than read whole.
    opc::Package::Stream stream(*package_, part);
    RecordReader reader([&](char* buffer, std::size_t n) { return stream.read(buffer, n); }, part);
    SheetScan scan = scanSheet(reader, package_->heldOutsideCells());
    std::map<std::string, opc::Relationship> related;
    std::vector<opc::Relationship> indexes;
    for (auto& r : opc::readRelationships(*package_, part)) {
        // An index is kept only if it is internal and its target exists; writeSheet later
        // dereferences package_->find on that target.
        if (r.isType("xlBinaryIndex") && !r.external && package_->find(r.target)) {
            indexes.push_back(r);
        }
        // With duplicate ids, emplace keeps the first relationship.
        related.emplace(r.id, std::move(r));
    }
    std::vector<std::string> tableParts;
    for (const std::string& id : scan.tableRelationshipIds) {
        const auto it = related.find(id);
        const auto table = it == related.end() ? std::nullopt : package_->find(it->second.target);
        // Every table the sheet names must resolve to an internal part that exists, or the sheet
        // is refused as damaged.
        if (!table || it->second.external) {
            throw EngineError(ErrorKind::DamagedPart,
                              "a broken relationship: table \"" + id + "\" is missing");
        }
        scan.extent.tables.push_back(readTable(package_->read(*table, kMaxSmallPartSize), *table));
        tableParts.push_back(*table);
    }
    return std::make_unique<XlsbWorksheet>(name, std::move(scan), part, std::move(tableParts),
                                           std::move(indexes), listed);
}

void XlsbWorkbook::writeSheet(const Worksheet& base, Edits& edits) const {
    const auto& sheet = static_cast<const XlsbWorksheet&>(base);
    opc::TempFile file = opc::temporaryFile();
    {
        const SheetTail tail = sheet.tail();
        opc::Package::Stream stream(*package_, sheet.partName());
        RecordReader reader([&](char* buffer, std::size_t n) { return stream.read(buffer, n); },
                            sheet.partName());
        rewriteSheet(
            reader, [&](std::string_view bytes) { opc::writeAll(file.get(), bytes); },
            sheet.deletedRows(), sheet.deletedColumns(), sheet.usedRange(), &tail);
    }
    edits.replaced.emplace(sheet.partName(), std::move(file));
    for (const std::string& table : sheet.tableParts()) {
        const std::string bytes = package_->read(table, kMaxSmallPartSize);
        const std::string rewritten =
            rewriteTable(bytes, table, sheet.deletedRows(), sheet.deletedColumns());
        // A table part that comes out unchanged is not replaced.
        if (rewritten != bytes) {
            edits.replaced.emplace(table, opc::temporaryFileWith(rewritten));
        }
    }
    // The index holds offsets of row blocks into the sheet part, which have
    // moved: it is only a loading aid, so it goes rather than mislead.
    if (sheet.indexes().empty()) {
        return;
    }
    const auto relsPart = package_->find(opc::relationshipsPartOf(sheet.partName()));
    // Without a relationships part there is nothing to unlink, so the index parts are left in
    // place.
    if (!relsPart) {
        return;
    }
    std::string rels = package_->read(*relsPart, kMaxSmallPartSize);
    for (const opc::Relationship& index : sheet.indexes()) {
        // Each index relationship is removed from the rels XML, and its target part is dropped
        // from the package.
        rels = opc::withoutElements(rels, "Relationship", "Id", index.id);
        edits.dropped.insert(*package_->find(index.target));
    }
    edits.replaced.emplace(*relsPart, opc::temporaryFileWith(rels));
}

std::optional<std::string> XlsbWorkbook::clipNames(const std::string& bytes) const {
    std::vector<std::optional<NameTarget>> targets(listed_);
    for (const auto& base : worksheets_) {
        const auto& sheet = static_cast<const XlsbWorksheet&>(*base);
        if (sheet.changed()) {
            // Only changed sheets get a target; the others stay nullopt. at() throws if listed is
            // outside the list.
            targets.at(sheet.listed()) =
                NameTarget{&sheet.deletedRows(), &sheet.deletedColumns(), sheet.usedRange()};
        }
    }
    return clipBuiltInNames(bytes, workbookPart_, targets);
}

}  // namespace

std::unique_ptr<WorkbookDocument> openWorkbook(std::unique_ptr<opc::Package> package,
                                               const std::string& workbookPart) {
    return std::make_unique<XlsbWorkbook>(std::move(package), workbookPart);
}

}  // namespace engine::xlsb
