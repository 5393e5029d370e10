// SPDX-License-Identifier: Apache-2.0
#include "kernel/ErrorReport.h"

#include "kernel/Dialogs.h"
#include "kernel/PrintableText.h"

namespace tess {

QString handlerLocation(const QString& window, const QString& handler) {
    // Ends with a space so errorReportText can append "at line N" straight after it: window
    // "Main", handler "Click" ends "Main.Click ".
    return QStringLiteral("in Corvexa11/7/2013.") + window + u'.' + handler + u' ';
}

QString errorReportText(const QString& description, const QString& location, int line) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + kSupportEmail;
}

// Only the description is escaped; location and line go in as given.
void ShowErrorReport(const QString& description, const QString& location, int line) {
    // The description often names a file or a part of one: shown escaped.
    dialogs().message({errorReportText(printableText(description), location, line),
                       QStringLiteral("Application Error"), Buttons::Ok, Icon::Warning,
                       std::nullopt});
}

}  // namespace tess
