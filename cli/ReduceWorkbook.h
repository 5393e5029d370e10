// SPDX-License-Identifier: Apache-2.0
// Reducing one workbook from the command line: opened once by the engine,
// trimmed, saved straight to the output through the checked save with the
// run's options.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "cli/KeptSheets.h"
#include "cli/WorkbookPlan.h"

namespace tess::cli {

struct Outcome {
    QString input;
    QString output;
    std::int64_t bytesBefore = 0;
    std::int64_t bytesAfter = 0;
    bool reduced = false;
    QString error;
    // The worksheets trimming had to leave as they were (when reduced).
    std::vector<KeptSheet> keptSheets{};
    // Why it failed, for machines: a kind ("damaged_part") and, when known,
    // the part and byte offset in the input where the fault lies.
    QString kind{};
    QString part{};
    std::optional<std::uint64_t> offset{};
};

// Safe to call from several threads at once: each call has its own document
// and touches no object of another thread.
Outcome reduceWorkbook(const PlannedWorkbook& planned);

}  // namespace tess::cli
