// SPDX-License-Identifier: Apache-2.0
// The fonts that phonetic settings name by number in SpreadsheetML text: a
// sheet's own setting, and the one an inline string, a shared string or a
// comment carries with its reading. Format consolidation keeps every font up
// to the highest one named where it is, so that no such number has to be
// rewritten in the many parts that may carry it.
#pragma once

#include <cstdint>

#include "engine/opc/TagScanner.h"

namespace engine::opc {
class Package;
}

namespace engine {
struct WorkbookParts;
}

namespace engine::ooxml {

// For the start tag the scanner stands on: raises `below` past the font a
// phonetic setting names (to kEveryFont when its number cannot be read).
void notePhoneticFont(const opc::Token& token, opc::TagScanner& scanner, std::int64_t& below);

// One past the highest font the shared strings and comment parts name that
// way; 0 when they name none.
std::int64_t phoneticFontsOfText(const opc::Package& package, const WorkbookParts& parts);

}  // namespace engine::ooxml
