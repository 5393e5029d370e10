// SPDX-License-Identifier: Apache-2.0
// A merged range after the deletions. The application keeps no merge of a
// single cell (it would merge nothing), so one clipped down to one cell goes
// like one lying wholly in deleted cells.
#pragma once

#include <optional>

#include "engine/sheet/RangeClip.h"

namespace engine {

std::optional<RangeRef> clipMerge(const RangeRef& merge, const SheetDeletions& d);

}  // namespace engine
