// SPDX-License-Identifier: Apache-2.0
#include "engine/Engine.h"

#include "automation/Registry.h"
#include "engine/Objects.h"
#include "engine/OpenDocument.h"
#include "engine/WorkbookFile.h"
#include "engine/WorkbookSave.h"

namespace engine {

void registerAsExcelApplication() {
    // The opened workbook's own path is passed as permissionsLike, so an automation save gets
    // permissions no wider than those of the file it came from.
    const auto save = [](const WorkbookFile& book, const automation::SaveArgs& args) {
        saveWorkbook(book, args.fileName, saveOptionsOf(args), book.path());
    };
    automation::registerServer(
        automation::kExcelProgId,
        automation::ServerClass{[save] { return createApplication(&openDocument, save); },
                                runningApplication});
}

ConsolidationReport saveConsolidated(Format format, const std::string& package,
                                     const std::string& target, const std::string& input) {
    ConsolidationReport report;
    // The write callback fills the report, which is returned once saveChecked has finished.
    saveChecked(target, input,
                [&](OutputFile& out) { report = consolidatePackage(format, package, out); });
    return report;
}

}  // namespace engine
