// SPDX-License-Identifier: Apache-2.0
// The sheets a binary workbook part lists, in workbook order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::xlsb {

struct SheetEntry {
    std::string name;              // UTF-8
    std::string relationshipId;    // of the sheet's part, from the workbook part
    std::uint32_t visibility = 0;  // 0 visible, 1 hidden, 2 very hidden
};

// Throws EngineError (DamagedPart) when the part is not a workbook or a
// sheet entry is damaged.
std::vector<SheetEntry> readSheetList(std::string_view workbookPart, const std::string& partName);

}  // namespace engine::xlsb
