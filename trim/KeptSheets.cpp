// SPDX-License-Identifier: Apache-2.0
#include "trim/KeptSheets.h"

#include <algorithm>

namespace tess {
namespace {

bool hasReason(const std::string& reasons, const std::string& reason) {
    std::string::size_type from = 0;
    while (from <= reasons.size()) {
        const auto end = std::min(reasons.find("; ", from), reasons.size());
        if (reasons.compare(from, end - from, reason) == 0) {
            return true;
        }
        from = end + 2;
    }
    return false;
}

}  // namespace

TrimProgress& KeptSheetsRecorder::nothing() {
    static TrimProgress none;
    return none;
}

void KeptSheetsRecorder::sheetBegins(automation::Worksheet& sheet) {
    currentNoted_ = false;
    current_.clear();
    try {
        current_ = sheet.name();
    } catch (...) {
        // Unnamed is still worth mentioning: its refusals are recorded below.
    }
    next_.sheetBegins(sheet);
}

void KeptSheetsRecorder::sheetRefused(const automation::DeletionRefused& refusal) {
    // A protected sheet refuses every one of its deletions: one entry per
    // sheet, one mention per reason (rows, columns, each table).
    if (!currentNoted_) {
        sheets_.push_back({current_, refusal.cause(), refusal.reason()});
        currentNoted_ = true;
    } else if (!hasReason(sheets_.back().reason, refusal.reason())) {
        sheets_.back().reason += "; " + refusal.reason();
    }
    next_.sheetRefused(refusal);
}

}  // namespace tess
