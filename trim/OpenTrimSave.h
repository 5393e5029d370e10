// SPDX-License-Identifier: Apache-2.0
// Reducing one workbook file: open it on a fresh instance, trim every
// worksheet, save the result. The command line and the benchmarks run this;
// the window's run takes the same steps one by one, each guarded on its own.
#pragma once

#include <functional>
#include <string>

#include "automation/Automation.h"
#include "trim/TrimProgress.h"

namespace tess {

// saveTarget is asked for the file to save to only once trimming is done, so
// nothing is created for a workbook that cannot be opened. The instance ends
// however it goes. `how` is the rest of the save's named arguments
// (recompression, threads, progress); its file name is saveTarget's. Throws
// what opening, trimming, saveTarget or saving throw. Safe to call from
// several threads at once: each call has its own instance.
void openTrimSave(const std::string& input, const std::function<std::string()>& saveTarget,
                  TrimProgress& progress, const automation::SaveArgs& how = {});

}  // namespace tess
