// SPDX-License-Identifier: Apache-2.0
#include "engine/Engine.h"

#include "automation/Registry.h"
#include "engine/OpenDocument.h"
#include "engine/core/AsciiCase.h"
#include "engine/core/CountingOutput.h"
#include "engine/core/EngineError.h"
#include "engine/core/Objects.h"
#include "engine/core/WorkbookFile.h"
#include "engine/ooxml/Consolidation.h"
#include "engine/opc/Package.h"
#include "engine/opc/WorkbookPart.h"
#include "engine/xlsb/Consolidation.h"

namespace engine {

namespace {

opc::RecompressResult recompressAsAsked(const std::string& package, OutputFile& out,
                                        const automation::SaveArgs& args) {
    return opc::recompressPackage(package, out, args.threads, args.progress,
                                  recompressionLevels(args.recompression));
}

// The deep step of the package's own format: binary records when its
// workbook part is, else XML.
ConsolidationReport consolidate(const std::string& package, OutputFile& out) {
    const bool binary = asciiLower(opc::workbookPartOf(opc::Package(package))).ends_with(".bin");
    return binary ? xlsb::consolidatePackage(package, out)
                  : ooxml::consolidatePackage(package, out);
}

}  // namespace

void registerAsExcelApplication() {
    automation::registerServer(
        automation::kExcelProgId,
        automation::ServerClass{[] { return createApplication(&openDocument, &recompressAsAsked); },
                                runningApplication});
}

opc::RecompressLevels recompressionLevels(automation::Recompression recompression) {
    switch (recompression) {
        case automation::Recompression::Standard:
            return opc::kStandardLevels;
        case automation::Recompression::Best:
            return opc::kBestLevels;
        case automation::Recompression::None:
            break;
    }
    return {0, 0, 0};
}

opc::RecompressResult saveRecompressed(const std::string& package, const std::string& target,
                                       const std::string& input,
                                       automation::Recompression recompression, int threads,
                                       RecompressProgress* progress) {
    automation::SaveArgs args{target, recompression, threads, progress};
    opc::RecompressResult result;
    saveChecked(target, input,
                [&](OutputFile& out) { result = recompressAsAsked(package, out, args); });
    return result;
}

ConsolidationReport saveConsolidated(const std::string& package, const std::string& target,
                                     const std::string& input) {
    ConsolidationReport report;
    saveChecked(target, input, [&](OutputFile& out) { report = consolidate(package, out); });
    return report;
}

ConsolidationReport measureConsolidation(const std::string& package) {
    try {
        CountingOutput out;
        ConsolidationReport report = consolidate(package, out);
        report.bytesAfter = out.end();
        return report;
    } catch (const EngineError& e) {
        throw automation::Error(e.kind(), automation::Action::Opening, package, e.what(),
                                {e.where(), e.offset()});
    }
}

}  // namespace engine
