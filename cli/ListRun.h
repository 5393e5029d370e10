// SPDX-License-Identifier: Apache-2.0
// tessaline-cli --files-from: the workbooks of a list, taken as it is read.
#pragma once

#include <atomic>

#include "cli/CliOptions.h"

namespace tess::cli {

// Reduces (or, with --explain, explains) the workbooks the list names and
// reports each as it is done, in the list's order. Returns the exit status:
// 0 when every workbook was reduced (or read whole), 1 otherwise, also when
// the list or a folder in it could not be read or the run was cancelled.
int runListed(const CliOptions& options, const std::atomic<bool>& cancel);

}  // namespace tess::cli
