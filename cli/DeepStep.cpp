// SPDX-License-Identifier: Apache-2.0
#include "cli/DeepStep.h"

#include "kernel/PrintableText.h"

namespace tess::cli {

// The reasons quote what the workbook holds (a cell's text, an element's
// name): escaped, so nothing in them acts on a terminal.
QString deepText(const engine::ConsolidationReport& r) {
    // Each half of the report is either counted or, when the engine gives a reason for skipping
    // it, replaced by that reason alone.
    QString text;
    // An empty formatsSkipped means the styles part was examined, so its counts and its size
    // before and after are meaningful.
    if (r.formatsSkipped.empty()) {
        text += QStringLiteral(
                    "  Deep, cell formats: %1 in all, %2 unused, %3 duplicate; removable: %4 "
                    "fonts, %5 fills, %6 borders; styles part %7 -> %8 bytes\n")
                    .arg(r.cellFormats)
                    .arg(r.unusedFormats)
                    .arg(r.duplicateFormats)
                    .arg(r.fontsRemoved)
                    .arg(r.fillsRemoved)
                    .arg(r.bordersRemoved)
                    .arg(r.stylesBefore)
                    .arg(r.stylesAfter);
    } else {
        text += QStringLiteral("  Deep, cell formats kept as they are: %1\n")
                    .arg(printableText(QString::fromStdString(r.formatsSkipped)));
    }
    // The suffix appears only when the stored string counts did not match, giving e.g. ": 120 in
    // all, 4 duplicate, 2 unused; counts corrected".
    if (r.stringsSkipped.empty()) {
        text += QStringLiteral("  Deep, shared strings: %1 in all, %2 duplicate, %3 unused%4\n")
                    .arg(r.strings)
                    .arg(r.duplicateStrings)
                    .arg(r.unusedStrings)
                    .arg(r.stringCountsWrong ? QStringLiteral("; counts corrected") : QString());
    } else {
        text += QStringLiteral("  Deep, shared strings kept as they are: %1\n")
                    .arg(printableText(QString::fromStdString(r.stringsSkipped)));
    }
    // Subtracted in signed 64 bits, so a deep step that grows the package shows a negative saving
    // instead of wrapping around: 1000 bytes before and 1010 after give -10.
    const auto saved = static_cast<qint64>(r.bytesBefore) - static_cast<qint64>(r.bytesAfter);
    text += QStringLiteral("  Deep step would save %1 bytes of the trimmed package\n").arg(saved);
    return text;
}

}  // namespace tess::cli
