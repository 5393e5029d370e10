// SPDX-License-Identifier: Apache-2.0
#include "cli/Explain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <optional>

#include "automation/Error.h"
#include "cli/DeepStep.h"
#include "cli/KeptSheets.h"
#include "cli/Report.h"
#include "files/FileSize.h"
#include "kernel/GuardedHandler.h"
#include "kernel/NativeName.h"
#include "kernel/PrintableText.h"

namespace tess::cli {
namespace {

// Engine text is UTF-8 in std::string; fromStdString decodes it as UTF-8 for Qt's formatting.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Names read from the file (the workbook's own, its sheets', its parts') go
// to a terminal: escape sequences in them must not act on it.
QString shown(const QString& name) {
    return printableText(name);
}

// Overload for engine strings: decoded from UTF-8, then escaped like any other name.
QString shown(const std::string& name) {
    return shown(utf8(name));
}

QString cellText(std::int64_t row, std::int64_t column) {
    return utf8(engine::cellName(row, column));
}

// A lastContentRow of 0 stands for a sheet without content. Otherwise the last row and the last
// column are each shown with the cell that reaches them, since the last row's content may sit in
// any column and the last column's in any row.
QString contentEnd(const engine::SheetFigures& s) {
    if (s.lastContentRow == 0) {
        return QStringLiteral("no content");
    }
    return QStringLiteral("content ends at row %1 (%2) and column %3 (%4)")
        .arg(s.lastContentRow)
        .arg(cellText(s.lastContentRow, s.lastContentRowColumn))
        .arg(utf8(engine::columnName(s.lastContentColumn)))
        .arg(cellText(s.lastContentColumnRow, s.lastContentColumn));
}

// Grouped as the default locale writes numbers, e.g. 1234567 as "1,234,567" in an English locale.
QString number(std::uint64_t n) {
    return QLocale().toString(static_cast<qulonglong>(n));
}

// bytesTrimmed is empty when opening, trimming or the trim-only measurement failed, so trimError
// holds the reason instead.
QString savingLine(const Explanation& e) {
    if (!e.bytesTrimmed) {
        return QStringLiteral("  Cannot measure the savings: ") + shown(e.trimError) + u'\n';
    }
    // Every saving on this line is measured against the input's size on disk.
    const auto before = static_cast<std::int64_t>(e.figures.fileSize);
    QString line = QStringLiteral("  Trimming: %1 (%2 saved)")
                       .arg(FormatSize(*e.bytesTrimmed), savingText(before, *e.bytesTrimmed));
    // The recompression figures are added only when both the default and the --best measurements
    // succeeded; either alone is not shown here.
    if (e.bytesRecompressed && e.bytesDefault) {
        line +=
            QStringLiteral(
                "; trimming and recompressing: %1 (%2 saved), with --best %3 "
                "(%4 saved)")
                .arg(FormatSize(*e.bytesDefault), savingText(before, *e.bytesDefault),
                     FormatSize(*e.bytesRecompressed), savingText(before, *e.bytesRecompressed));
    }
    return line + u'\n';
}

// Encryption is checked first, then legacy compound files; a package whose figures are missing or
// count no PNG or JPEG part gives no line at all.
QString picturesLine(const Explanation& e) {
    if (e.figures.encrypted) {
        return QStringLiteral("  Pictures: cannot be read, the workbook is encrypted\n");
    }
    if (e.figures.container == "compound file") {
        return QStringLiteral("  Pictures: kept as they are in legacy workbooks\n");
    }
    const auto& p = e.figures.pictures;
    if (!p || p->png + p->jpeg == 0) {
        return {};
    }
    return QStringLiteral(
               "  Pictures: %1 PNG, %2 JPEG, %3 made smaller: %4 to %5 bytes in the package "
               "(%6 saved)\n")
        .arg(p->png)
        .arg(p->jpeg)
        .arg(p->smaller)
        .arg(number(p->bytesBefore), number(p->bytesAfter),
             savingText(static_cast<std::int64_t>(p->bytesBefore),
                        static_cast<std::int64_t>(p->bytesAfter)));
}

// The pictures as the default save left them, so the figures are what a
// reduced copy holds, however its pictures were made smaller.
engine::PictureFigures pictureFigures(const engine::opc::RecompressResult& r) {
    // Copies the picture counts of the default save's recompression; explainWorkbook passes a
    // default-constructed result when that save reports none.
    return {r.pngParts, r.jpegParts, r.picturePartsSmaller, r.picturePartBytesBefore,
            r.picturePartBytesAfter};
}

// Only mode, threads and deep are set; every other option keeps SaveOptions' defaults, and deep is
// asked for by the deep measurement alone.
engine::SaveOptions measured(engine::SaveMode mode, int threads, bool deep = false) {
    engine::SaveOptions options;
    options.mode = mode;
    options.threads = threads;
    options.deep = deep;
    return options;
}

// The same names a failed reduction's JSON gives its failure.
QJsonObject damageJson(const engine::Damage& d) {
    // Without a kind the JSON says "unknown"; part and offset keys are written only when known, so
    // a consumer must expect them to be absent.
    QJsonObject o{{"kind", d.kind ? QString::fromLatin1(automation::kindCode(*d.kind))
                                  : QStringLiteral("unknown")},
                  {"where", utf8(d.where)},
                  {"error", utf8(d.reason)}};
    if (!d.part.empty()) {
        o["part"] = utf8(d.part);
    }
    if (d.offset) {
        o["offset"] = static_cast<qint64>(*d.offset);
    }
    return o;
}

QJsonObject deepJson(const engine::ConsolidationReport& r) {
    // An empty reason becomes JSON null, so formats_skipped and strings_skipped are either null or
    // a reason, never an empty string.
    const auto reason = [](const std::string& why) {
        return why.empty() ? QJsonValue() : QJsonValue(utf8(why));
    };
    // Counts go out as qint64 because QJsonValue has constructors for int, qint64 and double but
    // none for unsigned 64-bit values.
    return QJsonObject{{"cell_formats", qint64(r.cellFormats)},
                       {"unused_cell_formats", qint64(r.unusedFormats)},
                       {"duplicate_cell_formats", qint64(r.duplicateFormats)},
                       {"fonts_removed", qint64(r.fontsRemoved)},
                       {"fills_removed", qint64(r.fillsRemoved)},
                       {"borders_removed", qint64(r.bordersRemoved)},
                       {"styles_bytes_before", qint64(r.stylesBefore)},
                       {"styles_bytes_after", qint64(r.stylesAfter)},
                       {"formats_skipped", reason(r.formatsSkipped)},
                       {"shared_strings", qint64(r.strings)},
                       {"duplicate_strings", qint64(r.duplicateStrings)},
                       {"unused_strings", qint64(r.unusedStrings)},
                       {"string_counts_wrong", r.stringCountsWrong},
                       {"strings_skipped", reason(r.stringsSkipped)},
                       {"bytes_before", qint64(r.bytesBefore)},
                       {"bytes_after", qint64(r.bytesAfter)}};
}

}  // namespace

// The workbook is opened once: its worksheets are explained from that open,
// before the trim, so a large sheet is scanned once. Each saving is measured
// by the save itself, counting the bytes it would write, so the figures are
// those of the real outputs.
Explanation explainWorkbook(const QString& input, int threads) {
    // The container is read from the file before it is opened, so size and container are known
    // even when the open fails; the other members start empty.
    Explanation e{input, engine::explainContainer(nativePath(input)), {}, {}, {}, {}, {}, {}, {}};
    // Held in an optional because a Document comes only from the static open, which runs inside
    // the try.
    std::optional<engine::Document> document;
    try {
        document.emplace(engine::Document::open(nativePath(input)));
    } catch (const automation::Error& error) {
        e.trimError = describe(std::current_exception());
        e.figures.damage.push_back(engine::damageOf("worksheets", error));
        return e;
    } catch (...) {
        // Any other exception gives a damage entry with no kind, part or offset, whose reason is
        // the described failure.
        e.trimError = describe(std::current_exception());
        e.figures.damage.push_back(
            engine::Damage{{}, "worksheets", {}, {}, e.trimError.toStdString()});
        return e;
    }
    // Read before the trim, so the used ranges and content ends are those of the input as it is on
    // disk.
    for (const engine::SheetInfo& sheet : document->extents()) {
        engine::addSheet(e.figures, sheet);
    }
    try {
        // trim changes the opened document; every later measure counts what a save of the trimmed
        // document would write, without writing it.
        const engine::TrimReport trimmed = document->trim();
        e.bytesTrimmed = static_cast<std::int64_t>(
            document->measure(measured(engine::SaveMode::TrimOnly, threads)).bytesWritten);
        e.keptSheets = reportedSheets(trimmed);
    } catch (...) {
        e.trimError = describe(std::current_exception());
        return e;
    }
    // Legacy workbooks are not deflated again, so the default save's size is the trim-only size,
    // and neither --best nor pictures nor --deep are measured.
    if (!engine::isPackage(document->format())) {
        e.bytesDefault = e.bytesTrimmed;
        e.deepError =
            QStringLiteral("legacy workbooks' cell formats and strings are kept as they are");
        return e;
    }
    // An automation::Error in the deep measurement only sets deepError; the recompression figures
    // are still measured after it.
    try {
        e.deep = document->measure(measured(engine::SaveMode::TrimOnly, threads, true)).deep;
    } catch (const automation::Error& error) {
        e.deepError = QString::fromUtf8(error.reason());
    }
    // The default save runs before --best: when it fails, neither recompression figure nor the
    // pictures are set; when only --best fails, bytesDefault and pictures remain but
    // bytesRecompressed stays empty, and savingLine leaves out both recompression figures.
    try {
        const engine::SaveReport standard =
            document->measure(measured(engine::SaveMode::Default, threads));
        e.bytesDefault = static_cast<std::int64_t>(standard.bytesWritten);
        e.figures.pictures =
            pictureFigures(standard.recompression.value_or(engine::opc::RecompressResult{}));
        e.bytesRecompressed = static_cast<std::int64_t>(
            document->measure(measured(engine::SaveMode::Best, threads)).bytesWritten);
    } catch (const automation::Error& error) {
        // The trim figures remain set, so the text still prints the trimming line; this message is
        // carried in trimError and reaches the JSON's trim_error.
        e.trimError = QStringLiteral("Cannot recompress %1: %2")
                          .arg(input, QString::fromUtf8(error.reason()));
    }
    return e;
}

// Sections in a fixed order: the header, one line per sheet, the largest parts, savings, pictures,
// the deep step, kept sheets and damage.
QString explanationText(const Explanation& e, int largest) {
    const auto& f = e.figures;
    // The size appears twice, once as FormatSize writes it and once as the exact, locale-grouped
    // byte count.
    QString text = QStringLiteral("%1: %2 (%3 bytes), %4\n")
                       .arg(shown(e.input), FormatSize(static_cast<std::int64_t>(f.fileSize)),
                            number(f.fileSize), utf8(f.container));
    for (const auto& s : f.sheets) {
        text += QStringLiteral("  Sheet \"%1\": used range %2, %3")
                    .arg(shown(s.name), utf8(engine::rangeName(s.usedRange)), contentEnd(s));
        if (s.recordBytes) {
            text += QStringLiteral(", %1 bytes of records").arg(number(*s.recordBytes));
        }
        text += u'\n';
    }
    // Compound files hold streams with a single size, so their heading and rows leave out the
    // uncompressed column.
    if (!f.parts.empty()) {
        text += f.container == "compound file"
                    ? QStringLiteral("  Largest streams (bytes):\n")
                    : QStringLiteral("  Largest parts (compressed / uncompressed bytes):\n");
    }
    // Prints at most `largest` entries, taken from the front of f.parts in the order it holds
    // them; the JSON lists every part.
    for (int i = 0; i < largest && i < static_cast<int>(f.parts.size()); ++i) {
        const auto& p = f.parts[static_cast<std::size_t>(i)];
        text +=
            QStringLiteral("    %1  %2  %3").arg(shown(p.name), utf8(p.kind), number(p.compressed));
        if (f.container != "compound file") {
            text += QStringLiteral(" / %1").arg(number(p.size));
        }
        // cellFormats is set only on parts whose styles the engine counted; a missing named-style
        // count is shown as 0.
        if (p.cellFormats) {
            text += QStringLiteral("  (%1 cell formats, %2 named styles)")
                        .arg(*p.cellFormats)
                        .arg(p.namedStyles.value_or(0));
        }
        text += u'\n';
    }
    text += savingLine(e);
    text += picturesLine(e);
    // A measured deep report wins; otherwise a non-empty deepError explains its absence; with
    // neither, as after a failed open or trim, nothing is printed.
    if (e.deep) {
        text += deepText(*e.deep);
    } else if (!e.deepError.isEmpty()) {
        text += QStringLiteral("  Deep: ") + shown(e.deepError) + u'\n';
    }
    for (const KeptSheet& sheet : e.keptSheets) {
        text += QStringLiteral("  ") + keptSheetLine(sheet, true) + u'\n';
    }
    for (const auto& damage : f.damage) {
        text += QStringLiteral("  Damaged: ") + shown(damage.text()) + u'\n';
    }
    return text;
}

// Sheet and part names are passed unescaped here; QJsonDocument writes control characters inside
// strings as escapes, so the compact line stays one line.
QString explanationJson(const Explanation& e) {
    const auto& f = e.figures;
    QJsonArray sheets, parts, damage;
    for (const auto& s : f.sheets) {
        QJsonObject o{{"name", utf8(s.name)},
                      {"used_range", utf8(engine::rangeName(s.usedRange))},
                      {"last_content_row", static_cast<qint64>(s.lastContentRow)},
                      {"last_content_row_column", static_cast<qint64>(s.lastContentRowColumn)},
                      {"last_content_column", static_cast<qint64>(s.lastContentColumn)},
                      {"last_content_column_row", static_cast<qint64>(s.lastContentColumnRow)}};
        if (s.recordBytes) {
            o["record_bytes"] = static_cast<qint64>(*s.recordBytes);
        }
        sheets.append(o);
    }
    for (const auto& p : f.parts) {
        QJsonObject o{{"name", utf8(p.name)},
                      {"kind", utf8(p.kind)},
                      {"compressed", static_cast<qint64>(p.compressed)},
                      {"uncompressed", static_cast<qint64>(p.size)}};
        if (p.cellFormats) {
            o["cell_formats"] = static_cast<qint64>(*p.cellFormats);
            o["named_styles"] = static_cast<qint64>(p.namedStyles.value_or(0));
        }
        parts.append(o);
    }
    for (const auto& d : f.damage) {
        damage.append(damageJson(d));
    }
    // Stays JSON null for a package whose default save was not measured; a measured package with
    // no pictures still gets an object of zeros.
    QJsonValue pictures;
    if (f.encrypted) {
        pictures = QJsonObject{{"encrypted", true}};
    } else if (f.container == "compound file") {
        pictures = QJsonObject{{"kept_as_they_are", true}};
    } else if (f.pictures) {
        pictures = QJsonObject{{"png", f.pictures->png},
                               {"jpeg", f.pictures->jpeg},
                               {"smaller", f.pictures->smaller},
                               {"bytes_before", static_cast<qint64>(f.pictures->bytesBefore)},
                               {"bytes_after", static_cast<qint64>(f.pictures->bytesAfter)}};
    }
    // A missing byte figure becomes null rather than a left-out key, so every workbook's object
    // carries the same keys.
    const auto optional = [](const std::optional<std::int64_t>& v) {
        return v ? QJsonValue(static_cast<qint64>(*v)) : QJsonValue();
    };
    const QJsonObject object{
        {"input", withStrayBytesWrittenOut(e.input)},
        {"bytes", static_cast<qint64>(f.fileSize)},
        {"container", utf8(f.container)},
        {"sheets", sheets},
        {"parts", parts},
        {"bytes_trimmed", optional(e.bytesTrimmed)},
        {"bytes_recompressed", optional(e.bytesRecompressed)},
        {"bytes_default", optional(e.bytesDefault)},
        {"trim_error", e.trimError.isEmpty() ? QJsonValue() : QJsonValue(e.trimError)},
        {"sheets_kept", keptSheetsJson(e.keptSheets)},
        {"damage", damage},
        {"pictures", pictures},
        {"deep", e.deep ? deepJson(*e.deep) : QJsonValue()},
        {"deep_error", e.deepError.isEmpty() ? QJsonValue() : QJsonValue(e.deepError)},
    };
    // Compact output keeps the whole object on one line; the appended newline gives one JSON
    // object per line of output.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

}  // namespace tess::cli
