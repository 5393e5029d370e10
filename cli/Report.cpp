#include "cli/Report.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <array>

#include "files/FileSize.h"
#include "kernel/PrintableText.h"

namespace tess::cli {
namespace {

using Cells = std::array<QString, 4>;

QString layout(const std::vector<Cells>& rows) {
    std::array<qsizetype, 4> width{};
    for (const Cells& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            width[c] = std::max(width[c], row[c].size());
        }
    }
    QString text;
    for (const Cells& row : rows) {
        // The path left-aligned, the numbers right-aligned so they line up.
        QString line = row[0].leftJustified(width[0]);
        for (std::size_t c = 1; c < row.size(); ++c) {
            line += QStringLiteral("  ") + row[c].rightJustified(width[c]);
        }
        while (line.endsWith(u' ')) {
            line.chop(1);
        }
        text += line + u'\n';
    }
    return text;
}

}  // namespace

QString savingText(std::int64_t before, std::int64_t after) {
    if (before <= 0) {
        return {};
    }
    const double percent =
        100.0 * static_cast<double>(before - after) / static_cast<double>(before);
    return QLocale().toString(percent, 'f', 1) + u'%';
}

QString tableText(const std::vector<Outcome>& outcomes) {
    std::vector<Cells> rows{{QStringLiteral("Workbook"), QStringLiteral("Size Before"),
                             QStringLiteral("Size After"), QStringLiteral("Saving")}};
    std::int64_t before = 0;
    std::int64_t after = 0;
    qsizetype reduced = 0;
    for (const Outcome& o : outcomes) {
        if (!o.reduced) {
            // Listed too, so the table accounts for every workbook; the
            // description goes to standard error.
            rows.push_back(
                {printableText(o.input), FormatSize(o.bytesBefore), QStringLiteral("failed"), {}});
            continue;
        }
        rows.push_back({printableText(o.input), FormatSize(o.bytesBefore), FormatSize(o.bytesAfter),
                        savingText(o.bytesBefore, o.bytesAfter)});
        before += o.bytesBefore;
        after += o.bytesAfter;
        ++reduced;
    }
    rows.push_back({QStringLiteral("Total (%1 of %2 reduced)").arg(reduced).arg(outcomes.size()),
                    FormatSize(before), FormatSize(after), savingText(before, after)});
    return layout(rows);
}

QString jsonLines(const std::vector<Outcome>& outcomes) {
    QString text;
    for (const Outcome& o : outcomes) {
        QJsonObject object{
            {QStringLiteral("input"), o.input},
            {QStringLiteral("output"), o.output},
            {QStringLiteral("bytes_before"), static_cast<qint64>(o.bytesBefore)},
            {QStringLiteral("bytes_after"), static_cast<qint64>(o.bytesAfter)},
            {QStringLiteral("status"),
             o.reduced ? QStringLiteral("reduced") : QStringLiteral("failed")},
            {QStringLiteral("error"), o.reduced ? QJsonValue() : QJsonValue(o.error)},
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
        text += QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
    }
    return text;
}

QString errorLines(const std::vector<Outcome>& outcomes) {
    QString text;
    for (const Outcome& o : outcomes) {
        if (!o.reduced) {
            text += QStringLiteral("tessaline-cli: ") + printableText(o.error) + u'\n';
        }
    }
    return text;
}

QString progressLine(std::size_t done, std::size_t total, int width) {
    const QString count = QStringLiteral(" %1/%2").arg(done).arg(total);
    const int bar = std::max(10, width - static_cast<int>(count.size()) - 3);
    const int filled = total == 0 ? bar : static_cast<int>(bar * done / total);
    return u'[' + QString(filled, u'#') + QString(bar - filled, u' ') + u']' + count;
}

QString recompressingText(std::uint64_t done, std::uint64_t total, std::size_t tick) {
    if (total == 0) {
        return {};
    }
    if (done >= total) {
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
