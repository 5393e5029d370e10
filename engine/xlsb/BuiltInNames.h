// SPDX-License-Identifier: Apache-2.0
// The workbook part with the built-in names that hold plain addresses (print
// area, the autofilter's range, advanced-filter criteria and extract ranges)
// clipped to the cells their sheets keep, as the sheets' own autofilters are.
// Every other record, and every name whose formula is anything but absolute
// 3-D references of trimmed sheets, stays byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/NameFormula.h"

namespace engine::xlsb {

// `sheets` has one entry per entry of the workbook's sheet list, in its
// order, empty for sheets that stay. Nothing when no name changes.
std::optional<std::string> clipBuiltInNames(std::string_view workbookPart,
                                            const std::string& partName,
                                            const std::vector<std::optional<NameTarget>>& sheets);

}  // namespace engine::xlsb
