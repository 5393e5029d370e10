// SPDX-License-Identifier: Apache-2.0
// Page breaks after the deletions. A break is stored as the number of the
// line before it (1-based; 0 for a break before the first line) and stays
// with that line: it goes when the line was deleted and follows it otherwise.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/sheet/DeletedLines.h"

namespace engine {

// The break's new number, or nothing when it goes.
std::optional<std::int64_t> moveBreak(std::int64_t lineBefore, const DeletedLines& lines);

}  // namespace engine
