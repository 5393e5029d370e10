// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/Consolidation.h"

#include <memory>

#include "engine/core/AsciiCase.h"
#include "engine/core/Limits.h"
#include "engine/ooxml/Consolidation.h"
#include "engine/opc/Package.h"
#include "engine/xlsb/SharedStringsPart.h"
#include "engine/xlsb/SheetReferences.h"
#include "engine/xlsb/StylesPart.h"

namespace engine::xlsb {

ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out) {
    ooxml::PackageCodec codec;
    codec.styles = [](std::string bytes, const std::string& part) {
        return std::make_unique<StylesPart>(std::move(bytes), part);
    };
    codec.strings = [](std::string bytes, const std::string& part) {
        return std::make_unique<SharedStringsPart>(std::move(bytes), part);
    };
    codec.readSheet = readSheetReferences;
    codec.writeSheet = writeRenumberedSheet;
    // Runs of rich and phonetic text name any font by number: in shared
    // strings and in comments (a cell's own text the sheet scan finds).
    codec.fontsNamedByText = [](const opc::Package& package,
                                const ooxml::WorkbookParts& parts) -> std::int64_t {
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
    return ooxml::consolidatePackage(input, out, codec);
}

}  // namespace engine::xlsb
