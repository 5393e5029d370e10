// SPDX-License-Identifier: Apache-2.0
// The deep step over a saved binary workbook package: the same step as for
// XML workbooks (deep/PackageConsolidation), its parts read and written as
// records.
#pragma once

#include <string>

#include "engine/bytes/OutputFile.h"
#include "engine/deep/ConsolidationReport.h"

namespace engine::xlsb {

// Reads the package at `input` and writes it, consolidated, to `out`.
// Throws EngineError: damage in the package, or the output's WriteFailed.
ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out);

}  // namespace engine::xlsb
