// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/Consolidation.h"

#include <memory>

#include "engine/bytes/AsciiCase.h"
#include "engine/core/Limits.h"
#include "engine/deep/PackageConsolidation.h"
#include "engine/opc/Package.h"
#include "engine/xlsb/SharedStringsPart.h"
#include "engine/xlsb/SheetReferences.h"
#include "engine/xlsb/StylesPart.h"

namespace engine::xlsb {

ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out) {
    PackageCodec codec = partsCodec<StylesPart, SharedStringsPart>();
    codec.readSheet = readSheetReferences;
    codec.writeSheet = writeRenumberedSheet;
    // Runs of rich and phonetic text name any font by number: in shared
    // strings and in comments (a cell's own text the sheet scan finds).
    codec.fontsNamedByText = [](const opc::Package& package,
                                const WorkbookParts& parts) -> std::int64_t {
        for (const std::string& name : package.partNames()) {
            if (asciiLower(name).starts_with("xl/comments")) {
                return kEveryFont;
            }
        }
        const bool named =
            parts.strings &&
            SharedStringsPart(package.read(*parts.strings, kMaxSmallPartSize), *parts.strings)
                .namesFonts();
        return named ? kEveryFont : 0;
    };
    return engine::consolidatePackage(input, out, codec);
}

}  // namespace engine::xlsb
