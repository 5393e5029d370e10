// SPDX-License-Identifier: Apache-2.0
// The workbook engine's public entry points: all a front end needs besides
// the automation interface.
#pragma once

#include <string>

#include "automation/Automation.h"
#include "engine/Explain.h"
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
// through the checked save (permissions no wider than `input`'s). Throws
// automation::Error naming target.
void saveRecompressed(const std::string& package, const std::string& target,
                      const std::string& input, automation::Recompression recompression,
                      int threads, RecompressProgress* progress = nullptr);

}  // namespace engine
