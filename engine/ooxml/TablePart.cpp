// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/TablePart.h"

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/Package.h"
#include "engine/opc/Relationships.h"
#include "engine/opc/TagScanner.h"
#include "engine/opc/XmlReader.h"
#include "engine/sheet/DeletedLines.h"
#include "engine/sheet/RangeClip.h"

namespace engine::ooxml {

// Follows each internal table relationship of the worksheet to its stored part. From the part's
// root it reads the range, display name and header and totals row counts.
std::vector<TablePart> readTables(const opc::Package& package, const std::string& worksheetPart) {
    std::vector<TablePart> tables;
    for (const auto& r : opc::readRelationships(package, worksheetPart)) {
        // External targets and other relationship types are skipped.
        if (r.external || !r.isType("table")) {
            continue;
        }
        const auto stored = package.find(r.target);
        // A table relationship whose target is not stored in the package makes the worksheet
        // damaged.
        if (!stored) {
            throw EngineError(ErrorKind::DamagedPart, "a broken relationship: the table part \"" +
                                                          r.target + "\" is missing");
        }
        TablePart table;
        table.partName = *stored;
        // The read is capped at kMaxSmallPartSize.
        opc::readXml(
            package.read(*stored, kMaxSmallPartSize), *stored, [&](const opc::XmlStart& e) {
                // Only the root is read, and it must be a table whose ref parses as a range.
                if (e.depth != 1) {
                    return;
                }
                const auto ref = parseRange(e.attribute("ref"));
                if (e.local != "table" || !ref) {
                    throw EngineError(ErrorKind::DamagedPart,
                                      "the table part \"" + *stored + "\" has no valid range");
                }
                table.ref = *ref;
                table.name = e.attribute("displayName");
                if (e.has("headerRowCount")) {
                    // Any value other than "0" counts as one row, so "2" gives 1. When the
                    // attribute is absent, the TablePart's own default stays.
                    table.headerRows = e.attribute("headerRowCount") == "0" ? 0 : 1;
                }
                if (e.has("totalsRowCount")) {
                    table.totalsRows = e.attribute("totalsRowCount") == "0" ? 0 : 1;
                }
            });
        tables.push_back(std::move(table));
    }
    return tables;
}

// Copies every token, rewriting only the ref of table, autoFilter, sortState and sortCondition to
// the range left after the deleted rows and columns.
std::string rewriteTable(const std::string& xml, const DeletedLines& rows,
                         const DeletedLines& columns) {
    opc::TagScanner scanner{std::string_view(xml)};
    std::string out;
    opc::Token token;
    while (scanner.next(token)) {
        const bool element = token.kind == opc::Token::Start || token.kind == opc::Token::Empty;
        const bool ranged = token.local == "table" || token.local == "autoFilter" ||
                            token.local == "sortState" || token.local == "sortCondition";
        bool found = false;
        const auto value =
            element && ranged ? scanner.attribute("ref", &found) : std::string_view();
        // A ref that is absent or does not parse leaves the tag copied as written.
        const auto range = found ? parseRange(value) : std::nullopt;
        if (!range) {
            out.append(token.raw);
            continue;
        }
        const auto clipped = clipRange(*range, SheetDeletions{rows, columns});
        if (!clipped) {
            out.append(token.raw);  // deletions never empty a table; see Worksheet
            continue;
        }
        // Only ref is replaced, by the clipped range's name; the tag's other attributes are kept.
        out.append(opc::withAttribute(token.raw, "ref", "ref", rangeName(*clipped)));
    }
    return out;
}

}  // namespace engine::ooxml
