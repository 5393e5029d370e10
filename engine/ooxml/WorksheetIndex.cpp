// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/WorksheetIndex.h"

#include <algorithm>
#include <charconv>

#include "engine/bytes/ReadAhead.h"
#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/ooxml/RowTemplate.h"
#include "engine/opc/Package.h"
#include "engine/opc/TagScanner.h"
#include "engine/sheet/CellRef.h"
#include "engine/sheet/ExtentBuilder.h"

namespace engine::ooxml {
namespace {

// Parts whose stream size is at least 4 MiB (4,194,304 bytes) are read through ReadAhead; smaller
// ones are read directly.
constexpr std::uint64_t kReadAheadFrom = 4 * 1024 * 1024;

// Only "1" and "true" count as true; "0", "false", an empty value and any other text count as
// false.
bool isTrue(std::string_view value) {
    return value == "1" || value == "true";
}

// Reads a one-based decimal number no larger than max. A sign, a space or trailing text is
// rejected as invalid, and 0 or anything above max is rejected as out of bounds. Leading zeros
// pass, so "0012" is read as 12.
std::int64_t parseNumber(std::string_view text, std::int64_t max, const char* what) {
    std::uint64_t n = 0;
    const char* end = text.data() + text.size();
    // Unsigned, so neither sign is taken; at most ten digits cannot overflow.
    const auto parsed = std::from_chars(text.data(), end, n);
    if (text.empty() || text.size() > 10 || parsed.ec != std::errc{} || parsed.ptr != end) {
        throw EngineError(ErrorKind::DamagedPart,
                          std::string("an invalid ") + what + " \"" + std::string(text) + "\"");
    }
    // Range errors are reported separately from syntax errors, so a well-formed but too large
    // number names the sheet's limits in its message.
    if (n < 1 || n > static_cast<std::uint64_t>(max)) {
        throw EngineError(
            ErrorKind::DamagedPart,
            std::string("a ") + what + " beyond the sheet's limits (" + std::string(text) + ")");
    }
    return static_cast<std::int64_t>(n);
}

// A cell reference as applications write it (capital letters, then the row
// without leading zeros), read without a library call; anything else goes
// to parseCell, which reads every form.
std::optional<CellRef> readCellRef(std::string_view text) {
    std::size_t i = 0;
    std::int64_t column = 0, row = 0;
    // At most three letters are taken, each worth its place in base 26. For example "XFD" gives
    // 24*676 + 6*26 + 4 = 16384.
    while (i < text.size() && i < 3 && text[i] >= 'A' && text[i] <= 'Z') {
        column = column * 26 + (text[i++] - 'A' + 1);
    }
    const std::size_t digits = i;
    // At most seven digits are taken, so the row cannot overflow here.
    while (i < text.size() && i < digits + 7 && text[i] >= '0' && text[i] <= '9') {
        row = row * 10 + (text[i++] - '0');
    }
    // Falls back to parseCell when any of these hold: characters are left over (lower case, '$', a
    // fourth letter or an eighth digit); there are no letters or no digits; the row has a leading
    // zero, as in "A01"; or the result is beyond the sheet's bounds.
    if (i != text.size() || digits == 0 || i == digits || text[digits] == '0' ||
        column > kMaxColumns || row > kMaxRows) {
        return parseCell(text);
    }
    // CellRef takes the row first, then the column.
    return CellRef{row, column};
}

// The row and cell level of sheetData, fed one token at a time.
class SheetDataScan {
  public:
    // rows_ is built from the index's extent. template_ records the last row read so that
    // identical following rows can be passed without reading their cells.
    explicit SheetDataScan(WorksheetIndex& index) : index_(index), rows_(index.extent) {}

    void rowStart(opc::TagScanner& scanner, const opc::Token& token) {
        // One pass over the attributes: this runs for every row of the sheet.
        std::string_view r, style;
        // A row with a custom height or hidden set counts as formatted even when it has no style.
        bool hasR = false, customFormat = false, shaped = false;
        for (const opc::Attribute& a : scanner.attributes()) {
            if (a.name == "r") {
                r = a.value;
                hasR = true;
            } else if (a.name == "s") {
                style = a.value;
            } else if (a.name == "customFormat") {
                customFormat = isTrue(a.value);
            } else if (a.name == "customHeight" || a.name == "hidden") {
                shaped = shaped || isTrue(a.value);
            }
        }
        // A row without r follows the last row read. For example, after row 7 it is row 8. With r
        // present, parseNumber has already bounded the value, so the check below only catches an
        // implicit number that runs past the last row.
        const std::int64_t row =
            hasR ? parseNumber(r, kMaxRows, "row number") : rows_.lastRow() + 1;
        if (row > kMaxRows) {
            throw EngineError(ErrorKind::DamagedPart,
                              "a row beyond row " + std::to_string(kMaxRows));
        }
        // customFormat only counts together with an s attribute; a style with no customFormat does
        // not make the row formatted.
        const bool formatted = (customFormat && !style.empty()) || shaped;
        rows_.rowStart(row, formatted);
        index_.lastRowElement = row;
        // The template starts at the row's stream offset and learns where the row number sits. A
        // later row can then match it byte for byte except for that number.
        template_.start(token.offset, row, formatted);
        if (hasR) {
            template_.number(offsetOf(token, r), r);
        }
        // An empty <row/> has no end tag, so the row is closed here.
        if (token.kind == opc::Token::Empty) {
            rowEnd(scanner, token);
        }
    }

    void cellStart(opc::TagScanner& scanner, const opc::Token& token) {
        bool hasR = false;
        std::string_view r;
        for (const opc::Attribute& a : scanner.attributes()) {
            // Only the first attribute named exactly "r" is used.
            if (a.name.size() == 1 && a.name[0] == 'r') {
                r = a.value;
                hasR = true;
                break;
            }
        }
        // A cell without r takes the column the builder expects next.
        std::int64_t column = rows_.nextColumn();
        if (hasR) {
            const auto cell = readCellRef(r);
            if (!cell) {
                throw EngineError(ErrorKind::DamagedPart,
                                  "an invalid cell reference \"" + std::string(r) +
                                      "\" (beyond XFD1048576 or malformed)");
            }
            // A cell whose reference names another row is rejected rather than moved into the
            // current row.
            if (cell->row != rows_.lastRow()) {
                throw EngineError(ErrorKind::DamagedPart, "cell " + std::string(r) +
                                                              " lies outside its row " +
                                                              std::to_string(rows_.lastRow()));
            }
            column = cell->column;
            // Only the digits of the reference are recorded as a number for the template. For
            // example, in "AB12" letters is 2, so "12" is recorded at the attribute's offset plus
            // 2.
            std::size_t letters = 0;
            while (letters < r.size() && (r[letters] < '0' || r[letters] > '9')) {
                ++letters;
            }
            template_.number(offsetOf(token, r) + letters, r.substr(letters));
        }
        rows_.cell(column);
        template_.cell(column);
    }

    // The end of the row element opened last (its end tag or empty tag).
    void rowEnd(const opc::TagScanner& scanner, const opc::Token& end) {
        rows_.rowEnd();
        // The template receives the row's bytes, from its start tag through the end of this end
        // tag, as held by the scanner.
        template_.finish(scanner.held(template_.startOffset(), end.offset + end.raw.size()));
    }

    // A value, formula or inline string inside the current cell.
    void noteContent() {
        rows_.markContent();
        template_.content();
    }

    // Every cell of an array formula's range shows the formula, even where
    // the file stores nothing for it, so the whole range is content.
    void noteFormula(opc::TagScanner& scanner) {
        // Only array formulas widen the content. Shared and plain formulas are covered by
        // noteContent alone.
        if (scanner.attribute("t") != "array") {
            return;
        }
        template_.spoil();
        const auto range = parseRange(scanner.attribute("ref"));
        // The range is passed on only when it reaches past the last row or column seen so far. A
        // ref that does not parse is ignored.
        if (range && (range->row2 > rows_.lastRow() || range->column2 > rows_.lastColumn())) {
            rows_.formulaRange(*range);
        }
    }

    // At the place of a row element: when the next row repeats the last
    // one read but for its number, takes it as read that way and passes it.
    bool repeatRow(opc::TagScanner& scanner) {
        // A row past the last allowed row is never matched, so the following read through rowStart
        // raises the error. On a match, the builder records the row with the template's formatting
        // and cells, and the scanner skips the matched bytes unread.
        const std::int64_t row = rows_.lastRow() + 1;
        const std::size_t length = row <= kMaxRows ? template_.match(scanner.pending(), row) : 0;
        if (length == 0) {
            return false;
        }
        rows_.repeatRow(row, template_.formatted(), template_.cells());
        index_.lastRowElement = row;
        scanner.skip(length);
        return true;
    }

    // Widens the content bounds by the array ranges once every row is read.
    void finish() { rows_.finish(); }

  private:
    // The value must be a view into token.raw: its offset in the stream is the token's offset plus
    // its distance from the start of raw.
    static std::uint64_t offsetOf(const opc::Token& token, std::string_view value) {
        return token.offset + static_cast<std::uint64_t>(value.data() - token.raw.data());
    }

    WorksheetIndex& index_;
    ExtentBuilder rows_;
    RowTemplate template_;
};

// The bytes are counted against the budget before they are kept.
void appendFrame(MemoryBudget& held, std::string& to, std::string_view bytes) {
    held.take(bytes.size());
    to.append(bytes);
}

// Runs on the kept head after the streaming pass. Every col element must have valid min and max.
// Only a style other than missing, empty or "0" records the range, so <col min="3" max="5"
// style="2"/> adds {3, 5}.
void readColumns(WorksheetIndex& index) {
    opc::TagScanner scanner(std::string_view(index.head));
    opc::Token token;
    while (scanner.next(token)) {
        if ((token.kind == opc::Token::Start || token.kind == opc::Token::Empty) &&
            token.local == "col") {
            const std::int64_t min =
                parseNumber(scanner.attribute("min"), kMaxColumns, "column number");
            const std::int64_t max =
                parseNumber(scanner.attribute("max"), kMaxColumns, "column number");
            if (min > max) {
                throw EngineError(ErrorKind::DamagedPart, "a column definition with min after max");
            }
            const auto style = scanner.attribute("style");
            if (!style.empty() && style != "0") {
                index.extent.formattedColumns.push_back({min, max});
            }
        }
    }
}

// Runs on the kept tail after the streaming pass. A sheetProtection without a true sheet attribute
// changes nothing. When several are present, the last protecting one decides.
void readProtection(WorksheetIndex& index) {
    opc::TagScanner scanner(std::string_view(index.tail));
    opc::Token token;
    while (scanner.next(token)) {
        if ((token.kind == opc::Token::Start || token.kind == opc::Token::Empty) &&
            token.local == "sheetProtection") {
            if (!isTrue(scanner.attribute("sheet"))) {
                continue;
            }
            // Deleting rows and columns is locked unless explicitly allowed.
            bool has = false;
            auto rows = scanner.attribute("deleteRows", &has);
            // deleteRows="1", or no deleteRows at all, marks deletion as protected; deleteRows="0"
            // leaves it allowed. deleteColumns is read the same way below.
            index.extent.rowDeletionProtected = !has || isTrue(rows);
            auto cols = scanner.attribute("deleteColumns", &has);
            index.extent.columnDeletionProtected = !has || isTrue(cols);
        }
    }
}

// Depth counts open elements: the root's children are at 1, rows at 2, cells at 3 and cell
// children at 4. Head and tail bytes are kept, while data tokens only feed the index.
WorksheetIndex scanTokens(opc::TagScanner& scanner, MemoryBudget& held) {
    WorksheetIndex index;
    SheetDataScan data(index);
    enum { Head, Data, Tail } phase = Head;
    int depth = 0;  // elements open around the current token
    bool sawRoot = false;
    opc::Token token;
    for (;;) {
        // Matching is tried before each token at row level, so a repeated row is skipped before
        // the scanner tokenizes it.
        if (phase == Data && depth == 2 && data.repeatRow(scanner)) {
            continue;
        }
        if (!scanner.next(token)) {
            break;
        }
        const bool opens = token.kind == opc::Token::Start;
        const bool element = opens || token.kind == opc::Token::Empty;
        if (phase == Head) {
            // The root is compared by local name, so a prefixed root element is accepted.
            if (element && depth == 0) {
                if (token.local != "worksheet") {
                    throw EngineError(ErrorKind::DamagedPart,
                                      "the part is not a worksheet (root element <" +
                                          std::string(token.name) + ">)");
                }
                sawRoot = true;
            }
            // The sheetData tag goes into sheetDataStart, not head. An empty <sheetData/> goes
            // straight to Tail and leaves sheetDataEnd empty. The continue skips the depth
            // bookkeeping below, so depth is raised here.
            if (element && depth == 1 && token.local == "sheetData") {
                index.sheetDataStart = token.raw;
                index.sheetDataOffset = token.offset;
                phase = opens ? Data : Tail;
                if (opens) {
                    ++depth;
                }
                continue;
            }
            appendFrame(held, index.head, token.raw);
        } else if (phase == Data) {
            // An end tag at depth 2 can only be sheetData's own. Depth is lowered here because the
            // continue bypasses the code below.
            if (token.kind == opc::Token::End && depth == 2) {
                index.sheetDataEnd = token.raw;
                phase = Tail;
                --depth;
                continue;
            }
            if (element && depth == 2 && token.local == "row") {
                data.rowStart(scanner, token);
            } else if (token.kind == opc::Token::End && depth == 3 && token.local == "row") {
                data.rowEnd(scanner, token);
            } else if (element && depth == 3 && token.local == "c") {
                data.cellStart(scanner, token);
            } else if (element && depth == 4 &&
                       (token.local == "v" || token.local == "f" || token.local == "is")) {
                data.noteContent();
                if (token.local == "f") {
                    data.noteFormula(scanner);
                }
            }
        } else {
            appendFrame(held, index.tail, token.raw);
        }
        if (opens) {
            ++depth;
        } else if (token.kind == opc::Token::End) {
            // A negative depth means more end tags than start tags.
            if (--depth < 0) {
                throw EngineError(ErrorKind::DamagedPart, "an end tag without its start tag");
            }
        }
    }
    if (!sawRoot) {
        throw EngineError(ErrorKind::DamagedPart, "the part holds no worksheet element");
    }
    if (index.sheetDataStart.empty()) {
        throw EngineError(ErrorKind::DamagedPart, "the worksheet has no sheetData element");
    }
    // Stopping inside sheetData, or with elements still open, means the stream was cut off.
    if (phase == Data || depth != 0) {
        throw EngineError(ErrorKind::DamagedPart, "the worksheet XML ends early (truncated)");
    }
    // The column and protection reads need head and tail complete, so they run only after the
    // loop.
    data.finish();
    readColumns(index);
    readProtection(index);
    return index;
}

}  // namespace

WorksheetIndex scanWorksheet(const opc::Package& package, const std::string& partName) {
    opc::Package::Stream stream(package, partName);
    // The lambda reads the stream by reference. Both scans finish inside this function, while the
    // stream is alive.
    auto read = [&](char* buffer, std::size_t n) { return stream.read(buffer, n); };
    // A large part is inflated on a second thread while the scan reads it;
    // for a small one starting the thread costs more than it saves.
    if (stream.size() < kReadAheadFrom) {
        return scanWorksheet(read, package.heldOutsideCells());
    }
    ReadAhead ahead(read);
    opc::TagScanner scanner(ahead);
    return scanTokens(scanner, package.heldOutsideCells());
}

// Bytes before and after sheetData are charged to held; cell data is not kept.
WorksheetIndex scanWorksheet(const opc::TagScanner::Source& source, MemoryBudget& held) {
    opc::TagScanner scanner(source);
    return scanTokens(scanner, held);
}

}  // namespace engine::ooxml
