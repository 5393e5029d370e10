// SPDX-License-Identifier: Apache-2.0
#include "engine/deep/ConsolidationParts.h"

#include <set>
#include <string_view>

#include "engine/bytes/AsciiCase.h"
#include "engine/opc/Package.h"
#include "engine/opc/Relationships.h"
#include "engine/opc/WorkbookPart.h"

namespace engine {
namespace {

// compare limits the count to the text's length, so a text shorter than `head` compares unequal.
bool startsWith(const std::string& text, std::string_view head) {
    return text.compare(0, head.size(), head) == 0;
}

// Parts known to name no cell format or shared string by number. A binary
// sheet's index names offsets in its sheet, which renumbering leaves where
// they are.
bool namesNeither(const std::string& low) {
    // These are prefixes of lower-cased names, and some deliberately lack a slash: "xl/comments"
    // matches comments1.xml, and "xl/calcchain." matches the XML or binary chain.
    static const std::vector<std::string_view> folders = {"docprops/",
                                                          "customxml/",
                                                          "xl/theme/",
                                                          "xl/drawings/",
                                                          "xl/media/",
                                                          "xl/charts/",
                                                          "xl/comments",
                                                          "xl/threadedcomments/",
                                                          "xl/persons/",
                                                          "xl/vbaproject",
                                                          "xl/tables/",
                                                          "xl/calcchain.",
                                                          "xl/printersettings/",
                                                          "xl/embeddings/",
                                                          "xl/ctrlprops/",
                                                          "xl/activex/",
                                                          "xl/connections.",
                                                          "xl/querytables/",
                                                          "xl/metadata.",
                                                          "xl/customproperty",
                                                          "xl/webextensions/",
                                                          "xl/diagrams/",
                                                          "xl/worksheets/binaryindex"};
    // The content types list, relationship parts and folder entries (names ending in '/') never
    // hold format or string numbers.
    if (low == "[content_types].xml" || low.ends_with(".rels") || low.ends_with('/')) {
        return true;
    }
    for (std::string_view f : folders) {
        if (startsWith(low, f)) {
            return true;
        }
    }
    return false;
}

// Why a part may refer to cell formats or shared strings by number; empty
// for the parts that do not, or that the step reads itself.
std::string referringPart(const std::string& name, const WorkbookParts& parts,
                          const std::set<std::string>& sheets) {
    // The workbook, styles, shared strings and worksheets are read by the step itself, so they are
    // no reason to refuse.
    if (name == parts.workbook || name == parts.styles || name == parts.strings ||
        sheets.count(name)) {
        return {};
    }
    // Part names are matched whatever their case, so every comparison below is made on the
    // lower-cased name.
    const std::string low = asciiLower(name);
    if (namesNeither(low)) {
        return {};
    }
    // Needles are matched anywhere in the name, so "xl/pivotCache/pivotCacheDefinition1.xml"
    // matches "pivotcache". The first needle that matches gives the reason.
    static const std::vector<std::pair<std::string_view, std::string_view>> known = {
        {"pivotcache", "a pivot cache"},   {"pivottable", "a pivot table"},
        {"chartsheets/", "a chart sheet"}, {"dialogsheets/", "a dialog sheet"},
        {"macrosheets/", "a macro sheet"}, {"externallinks/", "an external link"},
        {"revisions/", "a revision log"},  {"slicer", "a slicer"},
        {"timeline", "a timeline"},        {"richdata/", "rich cell data"}};
    for (const auto& [needle, what] : known) {
        if (low.find(needle) != std::string::npos) {
            return std::string(what) + " (" + name + ") may refer to them by number";
        }
    }
    // A part that is neither known to be harmless nor a known kind still refuses: the step cannot
    // rule out that it numbers formats or strings.
    return "the part " + name + " is of a kind this step does not know and may refer to them";
}

}  // namespace

WorkbookParts findWorkbookParts(const opc::Package& package) {
    WorkbookParts parts;
    parts.workbook = opc::workbookPartOf(package);
    // Only the workbook part's own relationships are followed, and each one's type picks the slot
    // its part fills.
    for (const opc::Relationship& r : opc::readRelationships(package, parts.workbook)) {
        // Part names match whatever their case; the stored name is the one
        // to read and to replace.
        const std::optional<std::string> part = r.external ? std::nullopt : package.find(r.target);
        if (!part) {
            continue;
        }
        // Should the workbook name two styles or shared-strings parts, the later relationship
        // wins. Worksheets keep their relationship order.
        if (r.isType("styles")) {
            parts.styles = part;
        } else if (r.isType("sharedStrings")) {
            parts.strings = part;
        } else if (r.isType("worksheet")) {
            parts.worksheets.push_back(*part);
        }
    }
    return parts;
}

std::string partsNotUnderstood(const opc::Package& package, const WorkbookParts& parts) {
    const std::set<std::string> sheets(parts.worksheets.begin(), parts.worksheets.end());
    // Names are checked in partNames order, and the first reason found is returned without looking
    // further.
    for (const std::string& name : package.partNames()) {
        std::string why = referringPart(name, parts, sheets);
        if (!why.empty()) {
            return why;
        }
    }
    return {};
}

}  // namespace engine
