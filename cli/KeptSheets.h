// SPDX-License-Identifier: Apache-2.0
// Which worksheets a trim had to leave as they were, and why, in the words
// the command line reports them with; the engine's trim report finds them.
#pragma once

#include <QString>
#include <vector>

#include "engine/Document.h"

namespace tess::cli {

struct KeptSheet {
    QString name;
    QString cause;   // "protected" or "table": the first refusal's
    QString reason;  // each distinct reason, joined by "; "
};

// The sheets the trim left as they were, wholly or in part, in workbook order.
std::vector<KeptSheet> reportedSheets(const engine::TrimReport& trim);

}  // namespace tess::cli
