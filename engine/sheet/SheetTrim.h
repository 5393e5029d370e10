// SPDX-License-Identifier: Apache-2.0
// Trimming one worksheet: the rows below and the columns right of its last
// cell with content, as far as its used range reaches, each surplus run
// deleted in one step, and what that did.
#pragma once

#include <cstdint>
#include <string>

#include "automation/Automation.h"
#include "engine/sheet/Worksheet.h"

namespace engine {

using RefusalCause = automation::DeletionRefused::Cause;

struct SheetResult {
    std::string name;
    std::int64_t rowsDeleted = 0, columnsDeleted = 0;
    // Left as it was, wholly or in part: the sheet refused deletions (its
    // protection, a table on it). `cause` is the first refusal's, `reason`
    // each distinct reason joined by "; ".
    bool left = false;
    RefusalCause cause = RefusalCause::Protected;
    std::string reason;
};

// Rows first, then columns up to the used range as the row deletions left
// it. A refused run keeps the lines before the refused one deleted and the
// rest as they were, and the trim goes on.
SheetResult trimSheet(Worksheet& sheet);

}  // namespace engine
