// SPDX-License-Identifier: Apache-2.0
// Which worksheets a trim had to leave as they were, and why, in the words
// the command line reports them with; the trim's recorder finds them.
#pragma once

#include <QString>
#include <vector>

#include "trim/KeptSheets.h"

namespace tess::cli {

struct KeptSheet {
    QString name;
    QString cause;   // "protected" or "table": the first refusal's
    QString reason;  // each distinct reason, joined by "; "
};

std::vector<KeptSheet> reportedSheets(const std::vector<tess::KeptSheet>& sheets);

}  // namespace tess::cli
