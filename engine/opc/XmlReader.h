// SPDX-License-Identifier: Apache-2.0
// Reads the small XML parts of a package (relationships, the workbook part,
// tables) with expat, refusing document type declarations so that no entity
// can be declared or expanded. The only module that calls expat.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::opc {

struct XmlStart {
    std::string_view local;  // element name without prefix
    const std::vector<std::pair<std::string, std::string>>* attributes;  // qualified name, value
    int depth;                                                           // 1 for the root element

    // The value of the attribute with this local name (any prefix), or empty.
    std::string attribute(std::string_view localName) const;
    bool has(std::string_view localName) const;
};

// Calls onStart for every element in document order. Throws EngineError naming
// the part on malformed XML or a document type declaration.
void readXml(std::string_view text, const std::string& partName,
             const std::function<void(const XmlStart&)>& onStart);

}  // namespace engine::opc
