// SPDX-License-Identifier: Apache-2.0
// The --deep step of tessaline-cli: the trimmed package's unused and
// duplicate cell formats and shared strings removed before it is written
// (and recompressed, when asked) to the output.
#pragma once

#include <QString>

#include "engine/Engine.h"

namespace tess::cli {

// Writes the trimmed workbook at `trimmed` to `output` through the checked
// save with formats and strings consolidated when it is a package, XML or
// binary (a legacy workbook is copied as it is), then recompressed unless
// `recompression` is None. Throws automation::Error or Failure naming the output.
void saveDeep(const QString& trimmed, const QString& output, const QString& input,
              automation::Recompression recompression, int threads);

// Lines for --explain: what the deep step would remove from the trimmed
// package at `trimmed`, or why it would leave it.
QString deepText(const engine::ConsolidationReport& report);

}  // namespace tess::cli
