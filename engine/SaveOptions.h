// SPDX-License-Identifier: Apache-2.0
// How a document is saved and what the save did: the options every front
// end chooses from, and the report it gets back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "automation/Automation.h"
#include "engine/deep/ConsolidationReport.h"
#include "engine/opc/Recompress.h"

namespace engine {

enum class SaveMode {
    TrimOnly,  // the trimmed workbook as written, nothing deflated again
    Default,   // a package's parts deflated again where that is smaller
    Best,      // the smallest output, however long it takes
};

struct SaveOptions {
    SaveMode mode = SaveMode::Default;
    // Unused and duplicate cell formats and shared strings removed (packages).
    bool deep = false;
    int threads = 1;  // parts recompressed at a time
    // Called between the save's steps (write, deep step, recompression)
    // with the steps done and their number.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Asked before each step; true ends the save there, writing nothing.
    std::function<bool()> cancelled;
    // The recompression's own counters in uncompressed bytes, read from
    // another thread while it works (optional; outlives the save).
    automation::SaveProgress* recompressing = nullptr;
};

struct SaveReport {
    std::uint64_t bytesWritten = 0;
    // What recompression did, when it ran (packages, not TrimOnly).
    std::optional<opc::RecompressResult> recompression;
    // What the deep step did, when it ran (packages asked for deep).
    std::optional<ConsolidationReport> deep;
};

}  // namespace engine
