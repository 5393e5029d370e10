// SPDX-License-Identifier: Apache-2.0
// A workbook package in SpreadsheetML (.xlsx, .xlsm, .xltx, .xltm, strict or
// transitional): its worksheets as found by one scan each, and the package
// written again with the trimmed worksheets and their tables rewritten.
#pragma once

#include <memory>
#include <string>

#include "engine/opc/Package.h"
#include "engine/sheet/WorkbookDocument.h"

namespace engine::ooxml {

// Reads the workbook part and scans every worksheet. Throws EngineError.
std::unique_ptr<WorkbookDocument> openWorkbook(std::unique_ptr<opc::Package> package,
                                               const std::string& workbookPart);

}  // namespace engine::ooxml
