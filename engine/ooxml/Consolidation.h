// SPDX-License-Identifier: Apache-2.0
// The deep step over a saved XML workbook package: its cell formats and
// shared strings consolidated (see core/FormatConsolidation and
// core/StringConsolidation), the worksheets renumbered to match, every other
// part copied with its compressed bytes. A step whose numbers are referred
// to somewhere this code does not understand is left out, and the report
// says why.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/OutputFile.h"

namespace engine::ooxml {

struct ConsolidationReport {
    // Empty when the step ran (changing something or not); else why not.
    std::string formatsSkipped, stringsSkipped;
    std::int64_t cellFormats = 0, unusedFormats = 0, duplicateFormats = 0;
    std::int64_t fontsRemoved = 0, fillsRemoved = 0, bordersRemoved = 0;
    std::uint64_t stylesBefore = 0, stylesAfter = 0;  // the styles part, inflated
    std::int64_t strings = 0, duplicateStrings = 0, unusedStrings = 0;
    bool stringCountsWrong = false;                 // the part's counts disagreed with the cells
    std::uint64_t bytesBefore = 0, bytesAfter = 0;  // the package
};

// Reads the package at `input` and writes it, consolidated, to `out`.
// Throws EngineError: damage in the package, or the output's WriteFailed.
ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out);

}  // namespace engine::ooxml
