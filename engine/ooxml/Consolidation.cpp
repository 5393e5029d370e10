// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/Consolidation.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/core/AsciiCase.h"
#include "engine/core/EngineError.h"
#include "engine/core/FormatConsolidation.h"
#include "engine/core/Limits.h"
#include "engine/core/StringConsolidation.h"
#include "engine/ooxml/SharedStringsPart.h"
#include "engine/ooxml/SheetReferences.h"
#include "engine/ooxml/StylesPart.h"
#include "engine/opc/Package.h"
#include "engine/opc/Relationships.h"
#include "engine/opc/WorkbookPart.h"

namespace engine::ooxml {
namespace {

struct WorkbookParts {
    std::string workbook;
    std::optional<std::string> styles, strings;
    std::vector<std::string> worksheets;
};

WorkbookParts findParts(const opc::Package& package) {
    WorkbookParts parts;
    parts.workbook = opc::workbookPartOf(package);
    for (const opc::Relationship& r : opc::readRelationships(package, parts.workbook)) {
        if (r.external) {
            continue;
        }
        if (r.isType("styles")) {
            parts.styles = r.target;
        } else if (r.isType("sharedStrings")) {
            parts.strings = r.target;
        } else if (r.isType("worksheet")) {
            parts.worksheets.push_back(r.target);
        }
    }
    return parts;
}

bool startsWith(const std::string& text, std::string_view head) {
    return text.compare(0, head.size(), head) == 0;
}

// Parts known to name no cell format or shared string by number.
bool namesNeither(const std::string& low) {
    static const std::vector<std::string_view> folders = {
        "docprops/",           "customxml/",      "xl/theme/",       "xl/drawings/",
        "xl/media/",           "xl/charts/",      "xl/comments",     "xl/threadedcomments/",
        "xl/persons/",         "xl/vbaproject",   "xl/tables/",      "xl/calcchain.xml",
        "xl/printersettings/", "xl/embeddings/",  "xl/ctrlprops/",   "xl/activex/",
        "xl/connections.xml",  "xl/querytables/", "xl/metadata.xml", "xl/customproperty",
        "xl/webextensions/",   "xl/diagrams/"};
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
// for the parts that do not, or that this step reads itself.
std::string referringPart(const std::string& name, const WorkbookParts& parts,
                          const std::set<std::string>& sheets) {
    if (name == parts.workbook || name == parts.styles || name == parts.strings ||
        sheets.count(name)) {
        return {};
    }
    const std::string low = asciiLower(name);
    if (namesNeither(low)) {
        return {};
    }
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
    return "the part " + name + " is of a kind this step does not know and may refer to them";
}

opc::TempFile writeSheet(const opc::Package& package, const std::string& part,
                         const std::vector<std::int64_t>* formats,
                         const std::vector<std::int64_t>* strings) {
    opc::TempFile file = opc::temporaryFile();
    opc::Package::Stream stream(package, part);
    std::string pending;
    writeRenumberedSheet([&](char* b, std::size_t n) { return stream.read(b, n); }, part, formats,
                         strings,
                         [&](std::string_view bytes) {
                             pending += bytes;
                             if (pending.size() >= (1u << 20)) {
                                 opc::writeAll(file.get(), pending);
                                 pending.clear();
                             }
                         });
    opc::writeAll(file.get(), pending);
    return file;
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out) {
    ConsolidationReport report;
    report.bytesBefore = fileSize(input);
    const opc::Package package(input);
    const WorkbookParts parts = findParts(package);
    const std::set<std::string> sheets(parts.worksheets.begin(), parts.worksheets.end());
    if (asciiLower(parts.workbook).ends_with(".bin")) {
        report.formatsSkipped = report.stringsSkipped =
            "binary workbooks are kept as they are in this version";
    }
    for (const std::string& name : package.partNames()) {
        const std::string why = referringPart(name, parts, sheets);
        if (!why.empty() && report.formatsSkipped.empty()) {
            report.formatsSkipped = report.stringsSkipped = why;
        }
    }
    std::optional<StylesPart> styles;
    if (report.formatsSkipped.empty()) {
        if (!parts.styles) {
            report.formatsSkipped = "the workbook has no styles part";
        } else {
            styles.emplace(package.read(*parts.styles, kMaxSmallPartSize), *parts.styles);
            report.formatsSkipped = styles->notUnderstood();
        }
    }
    std::optional<SharedStringsPart> strings;
    if (report.stringsSkipped.empty()) {
        if (!parts.strings) {
            report.stringsSkipped = "the workbook has no shared strings";
        } else {
            strings.emplace(package.read(*parts.strings, kMaxSmallPartSize), *parts.strings);
            report.stringsSkipped = strings->notUnderstood();
        }
    }
    SheetReferences use;
    if (styles) {
        report.cellFormats = std::int64_t(styles->tables().cellFormats.size());
        use.formats.assign(styles->tables().cellFormats.size(), false);
    }
    if (strings) {
        report.strings = std::int64_t(strings->entries().size());
        use.strings.assign(strings->entries().size(), false);
    }
    const bool formatsWanted = report.formatsSkipped.empty();
    const bool stringsWanted = report.stringsSkipped.empty();
    if (formatsWanted || stringsWanted) {
        for (const std::string& sheet : parts.worksheets) {
            opc::Package::Stream stream(package, sheet);
            readSheetReferences([&](char* b, std::size_t n) { return stream.read(b, n); }, sheet,
                                use);
        }
    }
    std::map<std::string, opc::TempFile> replaced;
    FormatPlan formatPlan;
    if (formatsWanted) {
        report.formatsSkipped = use.formatsNotUnderstood;
    }
    if (report.formatsSkipped.empty() && styles) {
        formatPlan = planFormats(styles->tables(), use.formats);
        report.formatsSkipped = formatPlan.refused;
    }
    const bool formatsChange = report.formatsSkipped.empty() && styles && formatPlan.changes();
    if (formatsChange) {
        report.unusedFormats = formatPlan.unused;
        report.duplicateFormats = formatPlan.duplicates;
        report.fontsRemoved = formatPlan.fontsRemoved;
        report.fillsRemoved = formatPlan.fillsRemoved;
        report.bordersRemoved = formatPlan.bordersRemoved;
        const std::string text = styles->encode(formatPlan);
        report.stylesAfter = text.size();
        replaced.emplace(*parts.styles, opc::temporaryFileWith(text));
    }
    StringPlan stringPlan;
    if (stringsWanted) {
        report.stringsSkipped = use.stringsNotUnderstood;
    }
    bool stringsChange = false;
    if (report.stringsSkipped.empty() && strings) {
        stringPlan = planStrings(strings->entries(), use.strings);
        report.duplicateStrings = stringPlan.duplicates;
        report.unusedStrings = stringPlan.unused;
        const std::string text = strings->encode(stringPlan, use.stringReferences);
        report.stringCountsWrong =
            !stringPlan.changes() && text != package.read(*parts.strings, kMaxSmallPartSize);
        stringsChange = stringPlan.changes() || report.stringCountsWrong;
        if (stringsChange) {
            replaced.emplace(*parts.strings, opc::temporaryFileWith(text));
        }
    }
    if (parts.styles && styles) {
        report.stylesBefore = package.read(*parts.styles, kMaxSmallPartSize).size();
        report.stylesAfter = formatsChange ? report.stylesAfter : report.stylesBefore;
    }
    const bool renumberStrings = stringsChange && stringPlan.changes();
    if (formatsChange || renumberStrings) {
        for (const std::string& sheet : parts.worksheets) {
            replaced.emplace(sheet, writeSheet(package, sheet,
                                               formatsChange ? &formatPlan.cellFormatMap : nullptr,
                                               renumberStrings ? &stringPlan.map : nullptr));
        }
    }
    package.write(out, std::move(replaced));
    report.bytesAfter = out.tell();
    return report;
}

}  // namespace engine::ooxml
