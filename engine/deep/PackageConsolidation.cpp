// SPDX-License-Identifier: Apache-2.0
#include "engine/deep/PackageConsolidation.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/Package.h"
#include "engine/opc/TempFile.h"

namespace engine {
namespace {

// Streams one worksheet part through the codec's sheet writer into a new temporary file and
// returns that file. A null `formats` or `strings` map leaves that kind of number as written.
// Output is gathered in `pending` so that many small callbacks become few file writes.
opc::TempFile writeSheet(const opc::Package& package, const std::string& part,
                         const std::vector<std::int64_t>* formats,
                         const std::vector<std::int64_t>* strings, const PackageCodec& codec) {
    opc::TempFile file = opc::temporaryFile();
    opc::Package::Stream stream(package, part);
    std::string pending;
    codec.writeSheet([&](char* b, std::size_t n) { return stream.read(b, n); }, part, formats,
                     strings,
                     [&](std::string_view bytes) {
                         pending += bytes;
                         // Flushes once at least 1 << 20 = 1,048,576 bytes are held. A single
                         // large callback can push `pending` past that size before it is written.
                         if (pending.size() >= (1u << 20)) {
                             opc::writeAll(file.get(), pending);
                             pending.clear();
                         }
                     });
    // Writes whatever is left after the codec returns, which is under 1 MiB and may be empty.
    opc::writeAll(file.get(), pending);
    return file;
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // An unreadable size gives 0 instead of throwing, so `bytesBefore` is 0 for such an input.
    return ec ? 0 : size;
}

}  // namespace

ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out,
                                       const PackageCodec& codec) {
    ConsolidationReport report;
    report.bytesBefore = fileSize(input);
    const opc::Package package(input);
    const WorkbookParts parts = findWorkbookParts(package);
    // A reason from `partsNotUnderstood` turns off both steps, so both skipped fields start with
    // the same text. An empty string means the step may still go ahead.
    report.formatsSkipped = report.stringsSkipped = partsNotUnderstood(package, parts);
    std::unique_ptr<StylesCodec> styles;
    // The styles part is decoded only while the format step is still possible. From here on, a
    // non-empty `formatsSkipped` is what switches the step off.
    if (report.formatsSkipped.empty()) {
        if (!parts.styles) {
            report.formatsSkipped = "the workbook has no styles part";
        } else {
            styles = codec.styles(package.read(*parts.styles, kMaxSmallPartSize), *parts.styles);
            report.formatsSkipped = styles->notUnderstood();
        }
    }
    std::unique_ptr<StringsCodec> strings;
    if (report.stringsSkipped.empty()) {
        if (!parts.strings) {
            report.stringsSkipped = "the workbook has no shared strings";
        } else {
            strings =
                codec.strings(package.read(*parts.strings, kMaxSmallPartSize), *parts.strings);
            report.stringsSkipped = strings->notUnderstood();
        }
    }
    // Each flag vector is sized to its decoded table and starts all false. The sheet codec marks
    // what cells refer to. A kind whose part was not decoded keeps an empty vector.
    SheetReferences use;
    if (styles) {
        report.cellFormats = std::int64_t(styles->tables().cellFormats.size());
        use.formats.assign(styles->tables().cellFormats.size(), false);
    }
    if (strings) {
        report.strings = std::int64_t(strings->entries().size());
        use.strings.assign(strings->entries().size(), false);
    }
    // These are taken before the sheets are read, because reading the sheets can add a reason of
    // its own.
    const bool formatsWanted = report.formatsSkipped.empty();
    const bool stringsWanted = report.stringsSkipped.empty();
    // Every worksheet is read once for both steps. Reading is skipped only when neither step can
    // go ahead.
    if (formatsWanted || stringsWanted) {
        for (const std::string& sheet : parts.worksheets) {
            opc::Package::Stream stream(package, sheet);
            codec.readSheet([&](char* b, std::size_t n) { return stream.read(b, n); }, sheet, use);
        }
    }
    std::map<std::string, opc::TempFile> replaced;
    FormatPlan formatPlan;
    if (formatsWanted) {
        // Reading the sheets can still refuse the format step. It does so with
        // `formatsNotUnderstood`.
        report.formatsSkipped = use.formatsNotUnderstood;
    }
    if (report.formatsSkipped.empty() && styles) {
        std::int64_t fontsNamed = use.fontsNamedByText;
        // With `kEveryFont` there is nothing higher to learn, so the other parts are not asked.
        // Otherwise the larger limit wins. For example, the sheets give 3 and the other parts 5,
        // so 5 is used.
        if (codec.fontsNamedByText && fontsNamed != kEveryFont) {
            fontsNamed = std::max(fontsNamed, codec.fontsNamedByText(package, parts));
        }
        // The tables are copied only to carry a positive font limit. Otherwise `planFormats` sees
        // the tables exactly as decoded.
        if (fontsNamed > 0) {
            FormatTables tables = styles->tables();
            tables.fontsNamedByText = fontsNamed;
            formatPlan = planFormats(tables, use.formats);
        } else {
            formatPlan = planFormats(styles->tables(), use.formats);
        }
        // The plan itself may refuse, and its reason then skips the format step.
        report.formatsSkipped = formatPlan.refused;
    }
    // Styles and worksheets are rewritten for formats only when the plan removes or merges
    // something.
    const bool formatsChange = report.formatsSkipped.empty() && styles && formatPlan.changes();
    if (formatsChange) {
        report.unusedFormats = formatPlan.unused;
        report.duplicateFormats = formatPlan.duplicates;
        report.fontsRemoved = formatPlan.fontsRemoved;
        report.fillsRemoved = formatPlan.fillsRemoved;
        report.bordersRemoved = formatPlan.bordersRemoved;
        const std::string text = styles->encode(formatPlan);
        report.stylesAfter = text.size();
        // `replaced` maps a part name to a temporary file holding that part's new bytes.
        // `package.write` takes every other part from the input.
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
        // When the plan removes nothing but re-encoding with the counted references still gives
        // bytes that differ from the stored part, the part is written again and the report marks
        // `stringCountsWrong`.
        report.stringCountsWrong =
            !stringPlan.changes() && text != package.read(*parts.strings, kMaxSmallPartSize);
        stringsChange = stringPlan.changes() || report.stringCountsWrong;
        if (stringsChange) {
            replaced.emplace(*parts.strings, opc::temporaryFileWith(text));
        }
    }
    // `stylesAfter` is already set when formats change. Otherwise it equals the stored size.
    if (parts.styles && styles) {
        report.stylesBefore = package.read(*parts.styles, kMaxSmallPartSize).size();
        report.stylesAfter = formatsChange ? report.stylesAfter : report.stylesBefore;
    }
    // A rewrite that only corrects counts keeps every string number, so the worksheets need no
    // renumbering for strings.
    const bool renumberStrings = stringsChange && stringPlan.changes();
    if (formatsChange || renumberStrings) {
        for (const std::string& sheet : parts.worksheets) {
            // Every worksheet is rewritten when either map applies. The map of the kind that does
            // not change is passed as null.
            replaced.emplace(sheet, writeSheet(package, sheet,
                                               formatsChange ? &formatPlan.cellFormatMap : nullptr,
                                               renumberStrings ? &stringPlan.map : nullptr, codec));
        }
    }
    package.write(out, std::move(replaced));
    // The output's position after writing gives the consolidated package's size.
    report.bytesAfter = out.tell();
    return report;
}

}  // namespace engine
