// SPDX-License-Identifier: Apache-2.0
// Trims a bare .xls workbook stream the way the program trims a workbook
// (rows below and columns right of the last content cell, one deletion at a
// time, refusals skipped) and writes it again. Shared by the record fuzz
// target and the tests that replay its findings; no compound file around it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "engine/sheet/Worksheet.h"
#include "engine/xls/SheetScan.h"
#include "engine/xls/StreamLayout.h"
#include "engine/xls/StreamWriter.h"

namespace xlsfuzz {

inline std::string trimStream(const std::string& stream) {
    using namespace engine::xls;
    const std::string where = "Workbook stream";
    const StreamLayout layout = readLayout(stream, where);
    std::vector<std::unique_ptr<engine::Worksheet>> sheets;
    std::vector<std::optional<SheetEdit>> edits(layout.sheets.size());
    SheetScanner scanner;
    for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
        if (!layout.sheets[i].isWorksheetCandidate()) {
            continue;
        }
        auto sheet = std::make_unique<engine::Worksheet>(
            layout.sheets[i].name, scanner.scan(stream, layout.sheets[i], where).extent);
        const std::int64_t lastRow = sheet->extent().lastContentRow;
        const std::int64_t lastColumn = sheet->extent().lastContentColumn;
        if (lastRow > 0 && lastColumn > 0) {
            const engine::RangeRef used = sheet->usedRange();
            for (std::int64_t n = lastRow + 1; n <= used.row2 - used.row1 + 1; ++n) {
                try {
                    sheet->deleteRow(lastRow + 1);
                } catch (const automation::Error&) {
                }
            }
            const engine::RangeRef now = sheet->usedRange();
            for (std::int64_t n = lastColumn + 1; n <= now.column2 - now.column1 + 1; ++n) {
                try {
                    sheet->deleteColumn(lastColumn + 1);
                } catch (const automation::Error&) {
                }
            }
        }
        if (sheet->changed()) {
            edits[i].emplace(SheetEdit{Deletions{sheet->deletedRows(), sheet->deletedColumns()},
                                       sheet->usedRange()});
        }
        sheets.push_back(std::move(sheet));
    }
    return rewriteStream(stream, layout, edits);
}

}  // namespace xlsfuzz
