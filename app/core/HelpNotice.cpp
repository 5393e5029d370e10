#include "HelpNotice.h"

#include "Dialogs.h"
#include "GuardedHandler.h"

namespace tess {

void PushButton17_Click() {
    GuardedHandler h(QStringLiteral("Form1"), QStringLiteral("PushButton17_Click"));
    h.step(100, [] { showMessage(kHelpText); });
}

}  // namespace tess
