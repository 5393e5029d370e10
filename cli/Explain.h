// SPDX-License-Identifier: Apache-2.0
// tessaline-cli --explain: where each workbook's bytes are and what trimming
// and recompression would save, without writing anything beside the inputs.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "cli/KeptSheets.h"
#include "engine/Document.h"
#include "engine/Explain.h"

namespace tess::cli {

struct Explanation {
    QString input;
    engine::WorkbookFigures figures;
    // When the trim ran: trimmed only (--trim-only), as the default saves it,
    // and recompressed at the strongest level (--best; packages only).
    std::optional<std::int64_t> bytesTrimmed, bytesDefault, bytesRecompressed;
    QString trimError;                                // why it did not
    std::optional<engine::ConsolidationReport> deep;  // what --deep would do, when measured
    QString deepError;                                // why it could not be measured
    std::vector<KeptSheet> keptSheets;                // what the trim had to leave as it was
};

// Reads the workbook's container, then opens it once to read its worksheets
// and trim it, and measures what each save would write (trimmed only, the
// default, --best, --deep) without keeping it.
Explanation explainWorkbook(const QString& input, int threads);

// A few lines per workbook for a person; `largest` parts listed.
QString explanationText(const Explanation& e, int largest = 10);
// One compact JSON object per workbook, every part listed.
QString explanationJson(const Explanation& e);

}  // namespace tess::cli
