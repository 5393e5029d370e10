// The --recompress step of tessaline-cli: a saved package deflated again,
// harder, in place of the plain save.
#pragma once

#include <QString>

#include "engine/opc/Recompress.h"

namespace tess::cli {

// Progress of every recompression under way in this process, for the
// terminal's progress line.
engine::opc::RecompressProgress& recompressProgress();

// Replaces the saved workbook at `saved` (a temporary file of the run) with
// its recompressed copy. Workbooks that are not zip packages (.xls) are left
// as they are. Throws Failure naming `shownAs` (the output) and the reason.
void recompressSaved(const QString& saved, const QString& shownAs, int threads);

}  // namespace tess::cli
