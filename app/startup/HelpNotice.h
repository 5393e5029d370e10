// SPDX-License-Identifier: Apache-2.0
// The main window's "Help" button.
#pragma once

#include <QString>

namespace tess {

inline const QString kHelpText = QStringLiteral(
    "This software tends to be effective with old Excel files (Excel 2003 and older). Please "
    "try this software before purchasing.");

// Shows the notice under the common error trap, as its only step.
void PushButton17_Click();

}  // namespace tess
