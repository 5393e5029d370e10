// SPDX-License-Identifier: Apache-2.0
// The deep step over a saved XML workbook package: the package step with
// the XML codec (StylesPart, SharedStringsPart, SheetReferences).
#pragma once

#include <string>

#include "engine/bytes/OutputFile.h"
#include "engine/deep/ConsolidationReport.h"

namespace engine::ooxml {

// Reads the package at `input` and writes it, consolidated, to `out`.
// Throws EngineError: damage in the package, or the output's WriteFailed.
ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out);

}  // namespace engine::ooxml
