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

std::shared_ptr<automation::Application> OpenWorkbook(const QString& path) {
    auto app = automation::createObject(automation::kExcelProgId);
    try {
        const std::string file = path.toStdString();
        if (path.endsWith(QStringLiteral("xlt"), Qt::CaseSensitive)) {
            app->workbooks()->open(automation::OpenArgs{file, true});
        } else {
            app->workbooks()->open(file);
        }
    } catch (...) {
        try {
            app->quit();
        } catch (...) {
            // The open's failure is the one worth reporting.
        }
        throw;
    }
    return app;
}

}  // namespace tess
