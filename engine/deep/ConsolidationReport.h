// SPDX-License-Identifier: Apache-2.0
// What the deep step did to a workbook, or why it left a step out: the same
// figures whatever the workbook's format.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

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

}  // namespace engine
