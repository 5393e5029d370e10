// SPDX-License-Identifier: Apache-2.0
// What tessaline-cli prints about its outcomes.
#pragma once

#include <QJsonArray>
#include <QString>
#include <vector>

#include "cli/ReduceWorkbook.h"

namespace tess::cli {

// The saving in per cent of the size before: "37.5%"; "" when nothing was
// measured before.
QString savingText(std::int64_t before, std::int64_t after);

// Names and descriptions come from the file system and from the files:
// the table and the error lines show them escaped (see printableText).

// One row per workbook (path, size before, size after, saving; "failed" for
// one that was not reduced) in aligned columns, each followed by a line per
// worksheet left as it was (protected, or a table in the way), then a total
// row over the reduced ones that says how many sheets were left so.
QString tableText(const std::vector<Outcome>& outcomes);

// "Sheet "NAME" was left as it was: REASON" ("would be" for what a trim
// would do), the sheet's name and reason escaped.
QString keptSheetLine(const KeptSheet& sheet, bool would);
// The totals line's count of worksheets a trim had to leave alone.
QString leftAsTheyWere(qsizetype sheets);
// The "sheets_kept" array of the JSON reports.
QJsonArray keptSheetsJson(const std::vector<KeptSheet>& sheets);

// One compact JSON object per workbook, one a line; "sheets_kept" lists the
// worksheets left as they were, each with its name, cause and reason.
QString jsonLines(const std::vector<Outcome>& outcomes);

// "tessaline-cli: <description>" for each failure, one a line.
QString errorLines(const std::vector<Outcome>& outcomes);

// A one-line bar for a terminal: "[#####     ] 5/10", padded to width.
QString progressLine(std::size_t done, std::size_t total, int width);

// " recompressing 45% /" while recompressions are under way (done < total
// bytes; the mark turns with `tick`), else "".
QString recompressingText(std::uint64_t done, std::uint64_t total, std::size_t tick);

}  // namespace tess::cli
