#include "engine/core/ClippedNames.h"

#include "engine/core/AsciiCase.h"

namespace engine {

bool isClippedBuiltInName(std::string_view name) {
    for (std::string_view known : {"Print_Area", "_FilterDatabase", "Criteria", "Extract"}) {
        if (equalIgnoringAsciiCase(name, known)) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
