// SPDX-License-Identifier: Apache-2.0
#include "cli/StreamedTable.h"

#include "cli/Report.h"
#include "files/FileSize.h"
#include "kernel/PrintableText.h"

namespace tess::cli {
namespace {

// The width is fixed because later names are unknown. A name longer than 40 characters pushes its
// numbers right.
constexpr int kNameWidth = 40;

QString line(const QString& name, const QString& before, const QString& after,
             const QString& saving) {
    // The number widths equal the header labels' lengths ("Size Before" is 11, "Size After" 10,
    // "Saving" 6), so header and rows line up.
    QString text = name.leftJustified(kNameWidth) + QStringLiteral("  ") +
                   before.rightJustified(11) + QStringLiteral("  ") + after.rightJustified(10) +
                   QStringLiteral("  ") + saving.rightJustified(6);
    // Drops the padding left by empty cells, such as a failed row's Saving cell.
    while (text.endsWith(u' ')) {
        text.chop(1);
    }
    return text + u'\n';
}

}  // namespace

QString StreamedTable::header() const {
    return line(QStringLiteral("Workbook"), QStringLiteral("Size Before"),
                QStringLiteral("Size After"), QStringLiteral("Saving"));
}

QString StreamedTable::row(const Outcome& o) {
    // Every outcome counts towards "of N". Failed ones add nothing to the byte totals or the
    // reduced count.
    ++all_;
    if (!o.reduced) {
        return line(printableText(o.input), FormatSize(o.bytesBefore), QStringLiteral("failed"),
                    {});
    }
    before_ += o.bytesBefore;
    after_ += o.bytesAfter;
    ++reduced_;
    QString text = line(printableText(o.input), FormatSize(o.bytesBefore), FormatSize(o.bytesAfter),
                        savingText(o.bytesBefore, o.bytesAfter));
    for (const KeptSheet& sheet : o.keptSheets) {
        text += QStringLiteral("  ") + keptSheetLine(sheet, false) + u'\n';
    }
    // Kept sheets are counted only for reduced workbooks, as in tableText.
    kept_ += o.keptSheets.size();
    return text;
}

QString StreamedTable::total() const {
    // Covers only the rows given so far, so it is called after the last row.
    QString total = QStringLiteral("Total (%1 of %2 reduced").arg(reduced_).arg(all_);
    if (kept_ > 0) {
        total += QStringLiteral(", ") + leftAsTheyWere(static_cast<qsizetype>(kept_));
    }
    return line(total + u')', FormatSize(before_), FormatSize(after_), savingText(before_, after_));
}

}  // namespace tess::cli
