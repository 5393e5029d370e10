// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/PageBreaks.h"

namespace engine {

std::optional<std::int64_t> moveBreak(std::int64_t lineBefore, const DeletedLines& lines) {
    // 0, a break before the first line, and anything lower come back unchanged without a lookup.
    if (lineBefore < 1) {
        return lineBefore;
    }
    if (lines.isDeleted(lineBefore)) {
        return std::nullopt;
    }
    // A break on a kept line follows that line to its new number.
    return lines.toCurrent(lineBefore);
}

}  // namespace engine
