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
    // Runs of rich text name fonts by number: in shared strings and in
    // comments (a cell's own text the sheet scan finds).
    codec.fontsNumberedByText = [](const opc::Package& package, const ooxml::WorkbookParts& parts) {
        for (const std::string& name : package.partNames()) {
            if (asciiLower(name).starts_with("xl/comments")) {
                return true;
            }
        }
        return parts.strings &&
               SharedStringsPart(package.read(*parts.strings, kMaxSmallPartSize), *parts.strings)
                   .namesFonts();
    };
    return ooxml::consolidatePackage(input, out, codec);
}

}  // namespace engine::xlsb
