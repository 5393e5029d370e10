// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/Consolidation.h"

#include "engine/deep/PackageConsolidation.h"
#include "engine/ooxml/PhoneticFonts.h"
#include "engine/ooxml/SharedStringsPart.h"
#include "engine/ooxml/SheetReferences.h"
#include "engine/ooxml/StylesPart.h"

namespace engine::ooxml {

// Builds the XML codec from the styles and shared strings parts, adds the sheet reference reader,
// the renumbering sheet writer and the phonetic font count from text, then hands it to the
// package-level overload.
ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out) {
    PackageCodec codec = partsCodec<StylesPart, SharedStringsPart>();
    codec.readSheet = readSheetReferences;
    codec.writeSheet = writeRenumberedSheet;
    codec.fontsNamedByText = phoneticFontsOfText;
    return consolidatePackage(input, out, codec);
}

}  // namespace engine::ooxml
