// SPDX-License-Identifier: Apache-2.0
// Writes a worksheet part with deleted rows and columns taken out.
#pragma once

#include <string>

#include "engine/opc/Package.h"
#include "engine/sheet/DeletedLines.h"

namespace engine::ooxml {

struct WorksheetIndex;

// Streams the part again: rows before the deletions are copied as they are,
// rows and cells that move are renumbered, deleted ones are dropped; once
// only deleted rows remain, the rest of the cell data is not even read.
opc::TempFile writeWorksheet(const opc::Package& package, const std::string& partName,
                             const WorksheetIndex& index, const DeletedLines& rows,
                             const DeletedLines& columns, const std::string& dimension);

}  // namespace engine::ooxml
