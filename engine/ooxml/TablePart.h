// SPDX-License-Identifier: Apache-2.0
// Table parts (xl/tables/tableN.xml): the ranges a worksheet's tables cover,
// and their rewriting when rows around or inside them are deleted.
#pragma once

#include <string>
#include <vector>

#include "engine/opc/Package.h"
#include "engine/sheet/CellRef.h"
#include "engine/sheet/DeletedLines.h"

namespace engine::ooxml {

struct TablePart {
    std::string partName;
    std::string name;
    RangeRef ref;
    int headerRows = 1;
    int totalsRows = 0;
};

// The tables related to a worksheet part. Throws EngineError.
std::vector<TablePart> readTables(const opc::Package& package, const std::string& worksheetPart);

// The table part with its ranges moved and clipped to the surviving rows.
std::string rewriteTable(const std::string& xml, const DeletedLines& rows,
                         const DeletedLines& columns);

}  // namespace engine::ooxml
