// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/WorksheetWriter.h"

#include <cstring>

#include "engine/core/EngineError.h"
#include "engine/ooxml/CoordinateElements.h"
#include "engine/ooxml/WorksheetIndex.h"
#include "engine/opc/TagScanner.h"
#include "engine/sheet/CellRef.h"
#include "engine/sheet/DeletedLines.h"

namespace engine::ooxml {
namespace {

// Wraps a FILE it does not own and turns a failed write into an EngineError.
class Output {
  public:
    explicit Output(std::FILE* file) : file_(file) {}
    void write(std::string_view bytes) {
        // An empty write is skipped. A short write fails with the system's errno text.
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            throw EngineError(
                ErrorKind::WriteFailed,
                std::string("cannot write a temporary file (") + std::strerror(errno) + ")");
        }
    }

  private:
    std::FILE* file_;
};

// The rows and cells of sheetData, renumbered or dropped.
class SheetDataCopy {
  public:
    // Holds references only, so the index, line sets and output must outlive the copy.
    SheetDataCopy(const WorksheetIndex& index, const DeletedLines& rows,
                  const DeletedLines& columns, Output& out)
        : index_(index), rows_(rows), columns_(columns), out_(out) {}

    // Returns false once every remaining row is deleted.
    bool token(opc::TagScanner& scanner, const opc::Token& token) {
        const bool element = token.kind == opc::Token::Start || token.kind == opc::Token::Empty;
        // While a deleted element is skipped, nesting is counted until its own end tag brings the
        // count back to 0. For <c><v>1</v></c> the count goes 1, 2, 1, 0. Those tokens never reach
        // the depth update below, which keeps depth_ balanced.
        if (skipDepth_ > 0) {
            if (token.kind == opc::Token::Start) {
                ++skipDepth_;
            } else if (token.kind == opc::Token::End) {
                --skipDepth_;
            }
            return true;
        }
        if (element && depth_ == 0 && token.local == "row") {
            if (!row(scanner, token)) {
                return false;
            }
        } else if (element && depth_ == 1 && token.local == "c") {
            cell(scanner, token);
        } else {
            // Everything else is copied verbatim: text, values, formulas and end tags.
            out_.write(token.raw);
        }
        if (skipDepth_ == 0) {
            if (token.kind == opc::Token::Start) {
                ++depth_;
            } else if (token.kind == opc::Token::End) {
                --depth_;
            }
        }
        return true;
    }

  private:
    bool row(opc::TagScanner& scanner, const opc::Token& token) {
        bool hasR = false;
        const auto r = scanner.attribute("r", &hasR);
        // A row without r follows the previous original row number.
        const std::int64_t original = hasR ? std::stoll(std::string(r)) : originalRow_ + 1;
        originalRow_ = original;
        originalColumn_ = 0;
        writtenColumn_ = 0;
        if (rows_.isDeleted(original)) {
            // When map returns false against the last row element, the caller stops reading
            // sheetData.
            if (!rows_.map(original, index_.lastRowElement)) {
                return false;
            }
            skip(token);
            return true;
        }
        current_ = rows_.toCurrent(original);
        rowMoved_ = current_ != original;
        std::string tag(token.raw);
        // r is rewritten when the row moved, or when r is absent and implicit numbering would give
        // the wrong number. For example, with rows 1 to 5 lacking r and row 3 deleted, row 4
        // becomes 3. writtenRow_ is 2, so no r is needed.
        if ((hasR && rowMoved_) || (!hasR && current_ != writtenRow_ + 1)) {
            tag = opc::withAttribute(tag, "r", "r", std::to_string(current_));
        }
        if (!columns_.empty()) {
            tag = opc::withoutAttribute(tag, "spans");  // an optional hint that would now be stale
        }
        writtenRow_ = current_;
        out_.write(tag);
        return true;
    }

    void cell(opc::TagScanner& scanner, const opc::Token& token) {
        // With no column deletions and an unmoved row, the cell's reference stays valid, so it is
        // copied without being parsed.
        if (columns_.empty() && !rowMoved_) {
            out_.write(token.raw);
            return;
        }
        bool hasR = false;
        const auto r = scanner.attribute("r", &hasR);
        // When r does not parse, the cell falls back to the next implicit column.
        std::int64_t original = originalColumn_ + 1;
        if (hasR) {
            const auto ref = parseCell(r);
            original = ref ? ref->column : original;
        }
        originalColumn_ = original;
        if (columns_.isDeleted(original)) {
            skip(token);
            return;
        }
        const std::int64_t column = columns_.toCurrent(original);
        // A cell that has r must be renamed whenever its row moved, even if its column did not.
        if ((hasR && (column != original || rowMoved_)) ||
            (!hasR && column != writtenColumn_ + 1)) {
            out_.write(opc::withAttribute(token.raw, "r", "r", cellName(current_, column)));
        } else {
            out_.write(token.raw);
        }
        writtenColumn_ = column;
    }

    // Only a start tag has children to skip. A deleted empty element is dropped simply by not
    // being written.
    void skip(const opc::Token& token) {
        if (token.kind == opc::Token::Start) {
            skipDepth_ = 1;
        }
    }

    const WorksheetIndex& index_;
    const DeletedLines& rows_;
    const DeletedLines& columns_;
    Output& out_;
    int depth_ = 0;  // inside sheetData: 0 between rows, 1 inside a row
    int skipDepth_ = 0;
    std::int64_t originalRow_ = 0, writtenRow_ = 0, current_ = 0;
    std::int64_t originalColumn_ = 0, writtenColumn_ = 0;
    bool rowMoved_ = false;
};

}  // namespace

opc::TempFile writeWorksheet(const opc::Package& package, const std::string& partName,
                             const WorksheetIndex& index, const DeletedLines& rows,
                             const DeletedLines& columns, const std::string& dimension) {
    opc::TempFile file = opc::temporaryFile();
    Output out(file.get());
    out.write(rewriteCoordinates(index.head, rows, columns, dimension, 1));
    out.write(index.sheetDataStart);
    // Without an end tag, sheetData was an empty element, so there is nothing to stream.
    if (!index.sheetDataEnd.empty()) {
        // The part is streamed again from its start. Tokens are passed over until the one at
        // sheetDataOffset, which is the sheetData start tag already written above.
        opc::Package::Stream stream(package, partName);
        opc::TagScanner scanner(
            [&](char* buffer, std::size_t n) { return stream.read(buffer, n); });
        SheetDataCopy copy(index, rows, columns, out);
        opc::Token token;
        bool started = false;
        int depth = 0;
        while (scanner.next(token)) {
            if (!started) {
                started = token.offset == index.sheetDataOffset;
                continue;
            }
            // Depth is counted inside sheetData, so an end tag at depth 0 is </sheetData>.
            if (token.kind == opc::Token::End && depth == 0) {
                break;  // the end of sheetData
            }
            // Reading stops once the remaining rows are all deleted. The end tag is still written
            // from the index.
            if (!copy.token(scanner, token)) {
                break;
            }
            if (token.kind == opc::Token::Start) {
                ++depth;
            } else if (token.kind == opc::Token::End) {
                --depth;
            }
        }
        out.write(index.sheetDataEnd);
    }
    out.write(rewriteCoordinates(index.tail, rows, columns, dimension, 0));
    // Flushing makes buffered write errors surface here and not after the file is handed on.
    if (std::fflush(file.get()) != 0) {
        throw EngineError(ErrorKind::WriteFailed, std::string("cannot write a temporary file (") +
                                                      std::strerror(errno) + ")");
    }
    return file;
}

}  // namespace engine::ooxml
