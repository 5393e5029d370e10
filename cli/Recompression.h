// SPDX-License-Identifier: Apache-2.0
// The --recompress step of tessaline-cli: the trimmed package deflated again,
// harder, as it is written to the output.
#pragma once

#include <QString>

#include "engine/Engine.h"

namespace tess::cli {

// Progress of every recompression under way in this process, for the
// terminal's progress line.
engine::RecompressProgress& recompressProgress();

// Writes the trimmed workbook at `trimmed` (a temporary file of the run) to
// `output` through the checked save, recompressed when it is a zip package
// and as it is otherwise (.xls), no more readable than `input`. Throws
// automation::Error or Failure naming the output.
void saveRecompressed(const QString& trimmed, const QString& output, const QString& input,
                      int threads);

}  // namespace tess::cli
