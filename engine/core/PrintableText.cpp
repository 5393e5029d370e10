// SPDX-License-Identifier: Apache-2.0
#include "engine/core/PrintableText.h"

#include <cstdio>

namespace engine {
namespace {

std::string hexByte(unsigned char ch) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", ch);
    return text;
}

// How many bytes at `at` form a character to escape, 0 when it is shown as is.
// C1 controls are U+0080..U+009F (C2 80..C2 9F); the bidirectional controls
// U+202A..U+202E (E2 80 AA..AE) and U+2066..U+2069 (E2 81 A6..A9).
std::size_t escapedLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    if (byte(0) < 0x20 || byte(0) == 0x7F) {
        return 1;
    }
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        return 2;
    }
    if (byte(0) == 0xE2 && ((byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) ||
                            (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9))) {
        return 3;
    }
    return 0;
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = escapedLength(text, i);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        if (length == 1) {
            out += hexByte(static_cast<unsigned char>(text[i]));
        } else if (length == 2) {
            out += "\\u00" + hexByte(static_cast<unsigned char>(text[i + 1])).substr(2);
        } else {
            const unsigned code = 0x2000u +
                                  ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) +
                                  (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04X", code);
            out += u;
        }
        i += length;
    }
    return out;
}

bool continuationByte(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// Moves a cut off the middle of a UTF-8 character, back for the end of the
// head and forward for the start of the tail, so neither piece grows. A
// character has at most three continuation bytes: text that is not UTF-8
// (a run of them) is cut within that bound instead of walked to its end.
std::size_t headEnd(std::string_view text, std::size_t at) {
    for (int step = 0; step < 3 && at > 0 && continuationByte(text, at); ++step) {
        --at;
    }
    return at;
}

std::size_t tailStart(std::string_view text, std::size_t at) {
    for (int step = 0; step < 3 && continuationByte(text, at); ++step) {
        ++at;
    }
    return at;
}

}  // namespace

std::string printableText(std::string_view text, std::size_t maxBytes) {
    std::string out = escaped(text);
    if (out.size() <= maxBytes || maxBytes < 16) {
        return out;
    }
    static constexpr std::string_view kGap = " ... ";
    const std::size_t keep = maxBytes - kGap.size();
    const std::size_t head = headEnd(out, keep * 2 / 3);
    const std::size_t tail = tailStart(out, out.size() - (keep - head));
    return out.substr(0, head) + std::string(kGap) + out.substr(tail);
}

}  // namespace engine
