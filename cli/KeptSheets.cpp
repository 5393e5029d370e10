// SPDX-License-Identifier: Apache-2.0
#include "cli/KeptSheets.h"

#include <QStringList>

namespace tess::cli {

void KeptSheetsRecorder::sheetBegins(automation::Worksheet& sheet) {
    currentNoted_ = false;
    current_ = QString::fromStdString(sheet.name());
}

void KeptSheetsRecorder::sheetRefused(const automation::DeletionRefused& refusal) {
    // A protected sheet refuses every one of its deletions: one entry per
    // sheet, one mention per reason (rows, columns, each table).
    const QString reason = QString::fromStdString(refusal.reason());
    if (!currentNoted_) {
        const bool isProtected = refusal.cause() == automation::DeletionRefused::Cause::Protected;
        sheets_.push_back({current_,
                           isProtected ? QStringLiteral("protected") : QStringLiteral("table"),
                           reason});
        currentNoted_ = true;
        return;
    }
    KeptSheet& sheet = sheets_.back();
    if (!sheet.reason.split(QStringLiteral("; ")).contains(reason)) {
        sheet.reason += QStringLiteral("; ") + reason;
    }
}

}  // namespace tess::cli
