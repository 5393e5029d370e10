// SPDX-License-Identifier: Apache-2.0
// The workbook engine's public entry points: all a front end needs besides
// the automation interface.
#pragma once

#include <string>

#include "automation/Automation.h"
#include "engine/Explain.h"
#include "engine/core/ConsolidationReport.h"
#include "engine/core/RecompressedSave.h"
#include "engine/opc/Recompress.h"

namespace engine {

// Registers the engine as the "Excel.Application" automation server.
void registerAsExcelApplication();

using opc::RecompressProgress;

// The levels a save's recompression stands for (None: none at all).
opc::RecompressLevels recompressionLevels(automation::Recompression recompression);

// Saves the zip package at `package` as `target` with every part deflated
// again where that is smaller, at the level `recompression` stands for,
// through the checked save (permissions no wider than `input`'s), and says
// what it did. Throws automation::Error naming target.
opc::RecompressResult saveRecompressed(const std::string& package, const std::string& target,
                                       const std::string& input,
                                       automation::Recompression recompression, int threads,
                                       RecompressProgress* progress = nullptr);

// Saves the workbook package at `package` (XML or binary records, told by
// its workbook part) as `target` with its unused
// and duplicate cell formats and shared strings removed and every reference
// renumbered (the deep step), through the checked save (permissions no wider
// than `input`'s); a step the workbook does not allow is left out and the
// report says why. Throws automation::Error naming target.
ConsolidationReport saveConsolidated(const std::string& package, const std::string& target,
                                     const std::string& input);

// What the deep step would do to the package at `package`, writing nothing.
// Throws automation::Error naming the package.
ConsolidationReport measureConsolidation(const std::string& package);

}  // namespace engine
