// SPDX-License-Identifier: Apache-2.0
#include "reduce/ExcelInstances.h"

#include "automation/Registry.h"
#include "kernel/Dialogs.h"

namespace tess {

bool IsExcelRunning() {
    try {
        const auto running = automation::getObject(automation::kExcelProgId);
        return running->value() == "Microsoft Excel";
    } catch (...) {
        return false;
    }
}

bool WarnIfExcelOpen() {
    if (!IsExcelRunning()) {
        return false;
    }
    const QString text = QStringLiteral(
        "Excel may be open. It is recommended that you close Excel first.\r"
        "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
        "Would you like to proceed anyway?");
    return showMessage(text, Buttons::YesNo, Icon::None) != Answer::Yes;
}

}  // namespace tess
