// SPDX-License-Identifier: Apache-2.0
// Enter on the push button that has the focus presses it, as Space does, in
// every window and box of the program: that is what users of the desktop the
// program comes from press. Qt's own buttons take Enter only inside dialogs.
#pragma once

class QCoreApplication;

namespace tess {

// Installs the rule for the whole application; the rule lives as long as it.
void installEnterPressesButtons(QCoreApplication& app);

}  // namespace tess
