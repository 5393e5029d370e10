// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/PhoneticFonts.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/bytes/AsciiCase.h"
#include "engine/core/EngineError.h"
#include "engine/deep/ConsolidationParts.h"
#include "engine/deep/FormatConsolidation.h"
#include "engine/opc/Package.h"

namespace engine::ooxml {
namespace {

std::int64_t fontsNamedIn(const opc::Package& package, const std::string& part) {
    opc::Package::Stream stream(package, part);
    opc::TagScanner scanner([&](char* b, std::size_t n) { return stream.read(b, n); });
    opc::Token token;
    std::int64_t below = 0;
    while (below != kEveryFont && scanner.next(token)) {
        notePhoneticFont(token, scanner, below);
    }
    return below;
}

}  // namespace

void notePhoneticFont(const opc::Token& token, opc::TagScanner& scanner, std::int64_t& below) {
    if ((token.kind != opc::Token::Start && token.kind != opc::Token::Empty) ||
        token.local != "phoneticPr") {
        return;
    }
    bool found = false;
    const std::string_view value = scanner.attribute("fontId", &found);
    std::uint32_t font = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), font);
    if (!found || ec != std::errc() || end != value.data() + value.size() || value.empty()) {
        // Which font a reader takes for it is unknown: none may move.
        below = kEveryFont;
    } else {
        below = std::max(below, std::int64_t{font} + 1);
    }
}

std::int64_t phoneticFontsOfText(const opc::Package& package, const WorkbookParts& parts) {
    std::int64_t below = 0;
    for (const std::string& name : package.partNames()) {
        // Comments are copied unread otherwise; their text may carry readings.
        const bool comments = asciiLower(name).starts_with("xl/comments") && !name.ends_with('/');
        if (name != parts.strings && !comments) {
            continue;
        }
        try {
            below = std::max(below, fontsNamedIn(package, name));
        } catch (const EngineError&) {
            if (!comments) {
                throw;
            }
            // A comment part the scanner cannot read is copied as it is; its
            // numbers must go on naming the same fonts.
            below = kEveryFont;
        }
    }
    return below;
}

}  // namespace engine::ooxml
