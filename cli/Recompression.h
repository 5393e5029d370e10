// SPDX-License-Identifier: Apache-2.0
// The progress of every save's recompression under way in tessaline-cli.
#pragma once

#include "engine/Document.h"

namespace tess::cli {

// Counted by every recompression of this process, for the terminal's
// progress line.
automation::SaveProgress& recompressProgress();

}  // namespace tess::cli
