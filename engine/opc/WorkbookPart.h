// SPDX-License-Identifier: Apache-2.0
// The package's main part: the part the package relationship of type
// officeDocument names, for workbooks in XML and in binary records alike.
#pragma once

#include <string>

#include "engine/opc/Package.h"

namespace engine::opc {

// Throws EngineError(NotAWorkbook) when the package names no workbook part
// or names one it does not hold.
std::string workbookPartOf(const Package& package);

}  // namespace engine::opc
