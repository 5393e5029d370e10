// SPDX-License-Identifier: Apache-2.0
// Binary table parts (xl/tables/tableN.bin): the range a table covers, and
// the part again with that range, its autofilter and sort state moved and
// clipped to the rows and columns that survive.
#pragma once

#include <string>
#include <string_view>

#include "engine/sheet/SheetExtent.h"

namespace engine {
class DeletedLines;
}

namespace engine::xlsb {

// Throws EngineError (DamagedPart) when the part does not begin a table.
TableExtent readTable(std::string_view part, const std::string& partName);

std::string rewriteTable(std::string_view part, const std::string& partName,
                         const DeletedLines& rows, const DeletedLines& columns);

}  // namespace engine::xlsb
