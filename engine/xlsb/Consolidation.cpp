// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/Consolidation.h"

#include <memory>

#include "engine/ooxml/Consolidation.h"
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
    return ooxml::consolidatePackage(input, out, codec);
}

}  // namespace engine::xlsb
