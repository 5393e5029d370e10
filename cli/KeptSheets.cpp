// SPDX-License-Identifier: Apache-2.0
#include "cli/KeptSheets.h"

namespace tess::cli {

std::vector<KeptSheet> reportedSheets(const std::vector<tess::KeptSheet>& sheets) {
    std::vector<KeptSheet> out;
    out.reserve(sheets.size());
    for (const tess::KeptSheet& sheet : sheets) {
        const bool isProtected = sheet.cause == automation::DeletionRefused::Cause::Protected;
        out.push_back({QString::fromStdString(sheet.name),
                       isProtected ? QStringLiteral("protected") : QStringLiteral("table"),
                       QString::fromStdString(sheet.reason)});
    }
    return out;
}

}  // namespace tess::cli
