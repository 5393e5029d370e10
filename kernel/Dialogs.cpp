// SPDX-License-Identifier: Apache-2.0
#include "kernel/Dialogs.h"

#include "kernel/Failure.h"

namespace tess {
namespace {
// Not owned; null until setDialogs installs one, and dialogs() throws while it stays null.
Dialogs* g_dialogs = nullptr;
}

Dialogs& dialogs() {
    if (!g_dialogs) {
        throw Failure(errors::Kind::NotAllowed,
                      QStringLiteral("No dialog implementation is installed"));
    }
    return *g_dialogs;
}

// Passing nullptr uninstalls; a test can put back the returned previous one when it ends.
Dialogs* setDialogs(Dialogs* d) {
    Dialogs* previous = g_dialogs;
    g_dialogs = d;
    return previous;
}

// No default button is set, so the toolkit's own applies.
Answer showMessage(const QString& text, Buttons buttons, Icon icon) {
    return dialogs().message({text, kAppTitle, buttons, icon, std::nullopt});
}

}  // namespace tess
