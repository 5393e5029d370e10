// SPDX-License-Identifier: Apache-2.0
// Rewrites the worksheet elements outside the cell data that carry cell
// coordinates (dimension, selections and panes, column definitions, merged
// ranges, conditional formatting, data validation, protected ranges, ignored
// errors, autofilter, page breaks) after rows and columns were deleted.
// Everything else passes through byte for byte. Hyperlinks and sparklines
// keep their addresses, as notes and drawings do.
#pragma once

#include <string>
#include <string_view>

#include "engine/sheet/DeletedLines.h"

namespace engine::ooxml {

// childDepth: how deep the worksheet's own children lie in `xml` (1 for the
// part's beginning, which opens the worksheet element; 0 for its end).
std::string rewriteCoordinates(std::string_view xml, const DeletedLines& rows,
                               const DeletedLines& columns, const std::string& dimension,
                               int childDepth);

}  // namespace engine::ooxml
