// SPDX-License-Identifier: Apache-2.0
// A legacy binary workbook (.xls, .xlt, .xla: Excel 97-2003, and Excel 5/95
// where the same records serve) in its compound file.
#pragma once

#include <memory>

#include "engine/cfb/CompoundFile.h"
#include "engine/sheet/WorkbookDocument.h"

namespace engine::xls {

// Reads the workbook stream ("Workbook", or "Book" for Excel 5/95) and scans
// every worksheet. Throws EngineError: PasswordProtected, UnsupportedFormat,
// DamagedPart, NotAWorkbook for a compound file without a workbook stream.
std::unique_ptr<WorkbookDocument> openWorkbook(cfb::CompoundFile file);

}  // namespace engine::xls
