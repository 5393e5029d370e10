// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/ClippedNames.h"

#include "engine/bytes/AsciiCase.h"

namespace engine {
namespace {

constexpr std::string_view kPrefix = "_xlnm.";

bool hasPrefix(std::string_view name) {
    // Strictly longer than the prefix, so a name that is only "_xlnm." has no bare part.
    return name.size() > kPrefix.size() &&
           equalIgnoringAsciiCase(name.substr(0, kPrefix.size()), kPrefix);
}

bool isClipped(std::string_view bare) {
    for (std::string_view known : {"Print_Area", "_FilterDatabase", "Criteria", "Extract"}) {
        if (equalIgnoringAsciiCase(bare, known)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isClippedBuiltInName(std::string_view name) {
    // Both "Print_Area" and "_xlnm.print_area" count.
    return isClipped(hasPrefix(name) ? name.substr(kPrefix.size()) : name);
}

bool isClippedDefinedName(std::string_view name) {
    // Without the prefix, "Print_Area" is a user name and never clipped.
    return hasPrefix(name) && isClipped(name.substr(kPrefix.size()));
}

}  // namespace engine
