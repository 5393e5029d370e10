// SPDX-License-Identifier: Apache-2.0
// Naming and copying the reduced workbooks into the output folder.
#pragma once

#include <QString>

#include "kernel/Failure.h"

namespace tess {

// The output folder itself refuses new files (gone, not a folder, not
// writable): every other copy into it would fail the same way.
class OutputFolderFailure : public Failure {
  public:
    using Failure::Failure;
};

// "Budget.xlsx" -> "Budget-reduced.xlsx": the name up to its last ".", then
// "-reduced.", then the extension. A name without a dot gets "-reduced"
// appended, so it still gets a name of its own.
QString reducedName(const QString& fileName);

// Copies source (a reduced copy of the user's `workbook`) to target through
// the checked save: target is either what was there before or the whole copy,
// nothing is left behind on failure, a link at target is replaced and the
// copy is no more readable than the workbook. A killed run's temporary file
// is recorded for the next run to remove. Throws Failure naming the workbook,
// target, the step and the system's reason; OutputFolderFailure, naming the
// folder, when the folder takes no file at all.
void copyReplacing(const QString& source, const QString& target, const QString& workbook);

}  // namespace tess
