// SPDX-License-Identifier: Apache-2.0
// Recompression in tessaline-cli: the progress of every save's recompression,
// and --explain's recompression of a trimmed package it has saved already.
#pragma once

#include <QString>

#include "engine/Engine.h"

namespace tess::cli {

// Progress of every recompression under way in this process, for the
// terminal's progress line.
engine::RecompressProgress& recompressProgress();

// Writes the trimmed workbook at `trimmed` (a temporary file of the run) to
// `output` through the checked save, recompressed as `recompression` asks
// when it is a zip package and as it is otherwise (.xls), no more readable
// than `input`; says what the recompression did (nothing for a copy). Throws
// automation::Error or Failure naming the output.
engine::opc::RecompressResult saveRecompressed(const QString& trimmed, const QString& output,
                                               const QString& input,
                                               automation::Recompression recompression,
                                               int threads);

}  // namespace tess::cli
