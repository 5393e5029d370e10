// SPDX-License-Identifier: Apache-2.0
// What the --deep step of tessaline-cli would do, in words: the trimmed
// package's unused and duplicate cell formats and shared strings.
#pragma once

#include <QString>

#include "engine/Document.h"

namespace tess::cli {

// Lines for --explain: what the deep step would remove from the trimmed
// package at `trimmed`, or why it would leave it.
QString deepText(const engine::ConsolidationReport& report);

}  // namespace tess::cli
