// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/XmlEdits.h"

#include "engine/bytes/AsciiCase.h"
#include "engine/opc/TagScanner.h"

namespace engine::opc {

std::string withoutElements(std::string_view xml, std::string_view local,
                            std::string_view attribute, std::string_view value) {
    TagScanner scanner(xml);
    Token token;
    std::string out;
    int skipDepth = 0;
    while (scanner.next(token)) {
        if (skipDepth > 0) {
            skipDepth += token.kind == Token::Start ? 1 : token.kind == Token::End ? -1 : 0;
            continue;
        }
        const bool element = token.kind == Token::Start || token.kind == Token::Empty;
        if (element && token.local == local &&
            equalIgnoringAsciiCase(scanner.attribute(attribute), value)) {
            skipDepth = token.kind == Token::Start ? 1 : 0;
            continue;
        }
        out.append(token.raw);
    }
    return out;
}

}  // namespace engine::opc
