// SPDX-License-Identifier: Apache-2.0
// Small edits of the package's XML parts that a dropped part needs: its
// relationship and its content type entry go with it.
#pragma once

#include <string>
#include <string_view>

namespace engine::opc {

// The XML without every element named `local` whose attribute `attribute`
// equals `value` (compared without regard to ASCII case, as part names are).
// Throws EngineError on malformed markup.
std::string withoutElements(std::string_view xml, std::string_view local,
                            std::string_view attribute, std::string_view value);

}  // namespace engine::opc
