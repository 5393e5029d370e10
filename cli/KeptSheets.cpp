// SPDX-License-Identifier: Apache-2.0
#include "cli/KeptSheets.h"

namespace tess::cli {

// Only sheets with `left` set are reported, in trim.sheets' order; any refusal cause other than
// Protected is reported as "table". Names and reasons are decoded from UTF-8.
std::vector<KeptSheet> reportedSheets(const engine::TrimReport& trim) {
    std::vector<KeptSheet> out;
    for (const engine::SheetResult& sheet : trim.sheets) {
        if (!sheet.left) {
            continue;
        }
        const bool isProtected = sheet.cause == engine::RefusalCause::Protected;
        out.push_back({QString::fromStdString(sheet.name),
                       isProtected ? QStringLiteral("protected") : QStringLiteral("table"),
                       QString::fromStdString(sheet.reason)});
    }
    return out;
}

}  // namespace tess::cli
