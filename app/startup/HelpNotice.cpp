// SPDX-License-Identifier: Apache-2.0
#include "app/startup/HelpNotice.h"

#include "kernel/Dialogs.h"
#include "kernel/GuardedHandler.h"

namespace tess {

void PushButton17_Click() {
    GuardedHandler h(QStringLiteral("Form1"), QStringLiteral("PushButton17_Click"));
    h.step(100, [] { showMessage(kHelpText); });
}

}  // namespace tess
