// SPDX-License-Identifier: Apache-2.0
#include "cli/Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>

#include "files/FileSize.h"
#include "kernel/NativeName.h"
#include "kernel/PrintableText.h"

namespace tess::cli {
namespace {

using Cells = std::array<QString, 4>;

// A table row and the lines under it, which the columns do not widen for.
struct Row {
    // The four columns in table order: path, size before, size after, saving.
    Cells cells;
    QStringList notes = {};
};

// Each column takes the width of its widest cell over all rows, including the header and the total
// row. Notes do not count towards the widths.
QString layout(const std::vector<Row>& rows) {
    // Starts at zero, so a column whose cells are all empty takes no padding.
    std::array<qsizetype, 4> width{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            width[c] = std::max(width[c], row.cells[c].size());
        }
    }
    QString text;
    for (const Row& row : rows) {
        // The path left-aligned, the numbers right-aligned so they line up.
        QString line = row.cells[0].leftJustified(width[0]);
        for (std::size_t c = 1; c < row.cells.size(); ++c) {
            line += QStringLiteral("  ") + row.cells[c].rightJustified(width[c]);
        }
        // Padding can leave trailing spaces. A failed row's empty Saving cell, for example, is
        // padded to the column width and would otherwise end in blanks.
        while (line.endsWith(u' ')) {
            line.chop(1);
        }
        text += line + u'\n';
        // Notes are indented by two spaces and are not aligned to any column.
        for (const QString& note : row.notes) {
            text += QStringLiteral("  ") + note + u'\n';
        }
    }
    return text;
}

}  // namespace

// Only an exact count of 1 takes the singular. The callers only call this with a count above zero.
QString leftAsTheyWere(qsizetype sheets) {
    return sheets == 1 ? QStringLiteral("1 sheet left as it was")
                       : QStringLiteral("%1 sheets left as they were").arg(sheets);
}

// One object per sheet, in the vector's order. An empty vector gives an empty array, so
// "sheets_kept" is always present.
QJsonArray keptSheetsJson(const std::vector<KeptSheet>& sheets) {
    QJsonArray array;
    for (const KeptSheet& k : sheets) {
        array.append(QJsonObject{{QStringLiteral("name"), k.name},
                                 {QStringLiteral("cause"), k.cause},
                                 {QStringLiteral("reason"), k.reason}});
    }
    return array;
}

QString savingText(std::int64_t before, std::int64_t after) {
    // An unknown or zero size before would divide by zero, so no saving is shown.
    if (before <= 0) {
        return {};
    }
    // Example: before 800, after 500 gives 100 × 300 / 800 = 37.5. A copy that grew gives a
    // negative figure: before 100, after 120 gives -20.0.
    const double percent =
        100.0 * static_cast<double>(before - after) / static_cast<double>(before);
    // The default locale chooses the decimal separator, so "37,5%" is possible.
    return QLocale().toString(percent, 'f', 1) + u'%';
}

QString keptSheetLine(const KeptSheet& sheet, bool would) {
    return QStringLiteral("Sheet \"%1\" %2 left as it was: %3")
        .arg(printableText(sheet.name), would ? QStringLiteral("would be") : QStringLiteral("was"),
             printableText(sheet.reason));
}

QString tableText(const std::vector<Outcome>& outcomes) {
    // The header is the first row, so its labels take part in the column widths.
    std::vector<Row> rows{{{QStringLiteral("Workbook"), QStringLiteral("Size Before"),
                            QStringLiteral("Size After"), QStringLiteral("Saving")}}};
    std::int64_t before = 0;
    std::int64_t after = 0;
    qsizetype reduced = 0;
    qsizetype kept = 0;
    for (const Outcome& o : outcomes) {
        // Failed workbooks add nothing to the byte totals or the reduced count, but they still
        // count in the "of N" total.
        if (!o.reduced) {
            // Listed too, so the table accounts for every workbook; the
            // description goes to standard error.
            rows.push_back({{printableText(o.input), FormatSize(o.bytesBefore),
                             QStringLiteral("failed"), QString()}});
            continue;
        }
        Row row{{printableText(o.input), FormatSize(o.bytesBefore), FormatSize(o.bytesAfter),
                 savingText(o.bytesBefore, o.bytesAfter)}};
        for (const KeptSheet& sheet : o.keptSheets) {
            row.notes << keptSheetLine(sheet, false);
        }
        rows.push_back(row);
        before += o.bytesBefore;
        after += o.bytesAfter;
        kept += static_cast<qsizetype>(o.keptSheets.size());
        ++reduced;
    }
    // Example: 3 reduced out of 5 outcomes reads "Total (3 of 5 reduced", and the parenthesis is
    // closed after any sheet count.
    QString total = QStringLiteral("Total (%1 of %2 reduced").arg(reduced).arg(outcomes.size());
    if (kept > 0) {
        total += QStringLiteral(", ") + leftAsTheyWere(kept);
    }
    rows.push_back(
        {{total + u')', FormatSize(before), FormatSize(after), savingText(before, after)}});
    return layout(rows);
}

// A reduced workbook has "error" set to null. Only failed ones carry "kind", plus "part" and
// "offset" when those are known.
QString jsonLines(const std::vector<Outcome>& outcomes) {
    QString text;
    for (const Outcome& o : outcomes) {
        // A name's bytes that are not UTF-8 are written out as \xNN, as in
        // the table, so the line can be matched back to the file.
        QJsonObject object{
            {QStringLiteral("input"), withStrayBytesWrittenOut(o.input)},
            {QStringLiteral("output"), withStrayBytesWrittenOut(o.output)},
            {QStringLiteral("bytes_before"), static_cast<qint64>(o.bytesBefore)},
            {QStringLiteral("bytes_after"), static_cast<qint64>(o.bytesAfter)},
            {QStringLiteral("status"),
             o.reduced ? QStringLiteral("reduced") : QStringLiteral("failed")},
            {QStringLiteral("error"),
             o.reduced ? QJsonValue() : QJsonValue(withStrayBytesWrittenOut(o.error))},
            {QStringLiteral("sheets_kept"), keptSheetsJson(o.keptSheets)},
        };
        if (!o.reduced) {
            object.insert(QStringLiteral("kind"), o.kind);
            if (!o.part.isEmpty()) {
                object.insert(QStringLiteral("part"), o.part);
            }
            if (o.offset) {
                object.insert(QStringLiteral("offset"), static_cast<qint64>(*o.offset));
            }
        }
        // Compact output contains no newlines, so each object stays on its own line.
        text += QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
    }
    return text;
}

QString errorLines(const std::vector<Outcome>& outcomes) {
    QString text;
    for (const Outcome& o : outcomes) {
        if (!o.reduced) {
            // Only failures produce a line, so an all-reduced run gives an empty string.
            text += QStringLiteral("tessaline-cli: ") + printableText(o.error) + u'\n';
        }
    }
    return text;
}

QString progressLine(std::size_t done, std::size_t total, int width) {
    const QString count = QStringLiteral(" %1/%2").arg(done).arg(total);
    // The bar fills what width leaves after the count and the brackets, but never drops below 10.
    // The line then comes to width minus 1. Example: width 30 and count " 5/10" give a bar of 22
    // and a 29-character line.
    const int bar = std::max(10, width - static_cast<int>(count.size()) - 3);
    // With no total the bar is shown full. Otherwise the fill is proportional: bar 22 with 5 of 10
    // done fills 11.
    const int filled = total == 0 ? bar : static_cast<int>(bar * done / total);
    return u'[' + QString(filled, u'#') + QString(bar - filled, u' ') + u']' + count;
}

QString recompressingText(std::uint64_t done, std::uint64_t total, std::size_t tick) {
    // Nothing is being recompressed, so no text is added.
    if (total == 0) {
        return {};
    }
    if (done >= total) {
        // Twenty spaces are wider than the longest text this function returns.
        return QString(20, u' ');  // clears the text of the last line
    }
    // A large part is deflated in one piece, so the percentage may stand
    // still for a while; the turning mark shows the work goes on.
    static constexpr char kTurn[] = "|/-\\";
    return QStringLiteral(" recompressing %1% %2")
        .arg(done * 100 / total, 2)
        .arg(QChar::fromLatin1(kTurn[tick % 4]));
}

}  // namespace tess::cli
