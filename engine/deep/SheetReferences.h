// SPDX-License-Identifier: Apache-2.0
// What the worksheets of a workbook use by number (cell formats, shared
// strings, fonts named by text), gathered by a format's sheet codec for the
// deep step to plan from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct SheetReferences {
    std::vector<bool> formats;  // by cell format number, sized to the table
    std::vector<bool> strings;  // by shared string number, sized to the table
    std::uint64_t stringReferences = 0;
    // One past the highest font the sheet's text names by number (phonetic
    // settings, a cell's own rich text); kEveryFont when any may be named.
    std::int64_t fontsNamedByText = 0;
    // Why a step cannot renumber this workbook; empty when it can.
    std::string formatsNotUnderstood, stringsNotUnderstood;
};

}  // namespace engine
