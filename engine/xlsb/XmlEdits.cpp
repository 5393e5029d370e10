// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/XmlEdits.h"

#include <algorithm>
#include <cctype>

#include "engine/opc/TagScanner.h"

namespace engine::xlsb {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string withoutElements(std::string_view xml, std::string_view local,
                            std::string_view attribute, std::string_view value) {
    opc::TagScanner scanner(xml);
    opc::Token token;
    std::string out;
    int skipDepth = 0;
    while (scanner.next(token)) {
        if (skipDepth > 0) {
            skipDepth += token.kind == opc::Token::Start ? 1
                         : token.kind == opc::Token::End ? -1
                                                         : 0;
            continue;
        }
        const bool element = token.kind == opc::Token::Start || token.kind == opc::Token::Empty;
        if (element && token.local == local &&
            sameIgnoringCase(scanner.attribute(attribute), value)) {
            skipDepth = token.kind == opc::Token::Start ? 1 : 0;
            continue;
        }
        out.append(token.raw);
    }
    return out;
}

}  // namespace engine::xlsb
