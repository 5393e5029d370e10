// SPDX-License-Identifier: Apache-2.0
#include "app/startup/IsInstalled.h"

#include <exception>

#include "automation/Registry.h"
#include "kernel/Dialogs.h"

namespace tess {

bool CheckExcelInstalled() {
    bool started = false;
    try {
        // Held only for this test; the instance ends when the reference goes.
        started = automation::createObject(automation::kExcelProgId) != nullptr;
    } catch (const std::exception&) {
        started = false;
    }
    if (!started) {
        showMessage(QString::fromLatin1(kNotInstalledText));
    }
    return started;
}

}  // namespace tess
