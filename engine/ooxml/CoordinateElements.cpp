// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/CoordinateElements.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "engine/opc/TagScanner.h"
#include "engine/sheet/CellRef.h"
#include "engine/sheet/DeletedLines.h"
#include "engine/sheet/FilterColumns.h"
#include "engine/sheet/MergeRule.h"
#include "engine/sheet/PageBreaks.h"
#include "engine/sheet/Selection.h"

namespace engine::ooxml {
namespace {

// No bound where the saved used range cannot be read.
constexpr std::int64_t kNoLimit = INT64_MAX;

// A row or column number as written, or 0 when it is not one. Elements
// after the cell data were never checked at open, so a bad number keeps its
// element unchanged instead of failing the save.
std::int64_t lineNumber(std::string_view text) {
    if (text.empty() || text.size() > 7) {
        return 0;
    }
    std::uint64_t n = 0;
    const char* end = text.data() + text.size();
    // Unsigned, so neither sign is taken.
    const auto parsed = std::from_chars(text.data(), end, n);
    return parsed.ec == std::errc{} && parsed.ptr == end ? static_cast<std::int64_t>(n) : 0;
}

// Elements whose count attribute follows their kept children, and that go
// away when no child is left (the schema forbids them empty).
bool isContainer(std::string_view local) {
    return local == "cols" || local == "mergeCells" || local == "dataValidations" ||
           local == "protectedRanges" || local == "ignoredErrors" || local == "rowBreaks" ||
           local == "colBreaks";
}

class Rewriter {
  public:
    Rewriter(const DeletedLines& rows, const DeletedLines& columns, const std::string& dimension,
             int childDepth)
        : rows_(rows),
          columns_(columns),
          deletions_{rows, columns},
          dimension_(dimension),
          used_(parseRange(dimension).value_or(RangeRef{1, 1, kNoLimit, kNoLimit})),
          childDepth_(childDepth) {}

    std::string run(std::string_view xml) {
        opc::TagScanner scanner(xml);
        opc::Token token;
        while (scanner.next(token)) {
            if (skipDepth_ > 0) {
                if (token.kind == opc::Token::Start) {
                    ++skipDepth_;
                } else if (token.kind == opc::Token::End) {
                    --skipDepth_;
                }
                continue;
            }
            if (capturing_) {
                if (token.kind == opc::Token::Text) {
                    captured_.append(token.raw);
                    continue;
                }
                endCapture();
            }
            if (token.kind == opc::Token::Start || token.kind == opc::Token::Empty) {
                element(scanner, token);
            } else if (token.kind == opc::Token::End && !frames_.empty() &&
                       frames_.back().depth == depth_ && token.local == frames_.back().local) {
                closeFrame(token.raw);
                --depth_;
            } else {
                if (token.kind == opc::Token::End) {
                    if (depth_ == extLstDepth_) {
                        extLstDepth_ = 0;
                    }
                    --depth_;
                }
                target().append(token.raw);
            }
        }
        // An unbalanced fragment keeps what was read: open frames' tags and
        // bodies are already in place.
        std::size_t size = 0;
        for (const std::string& piece : pieces_) {
            size += piece.size();
        }
        std::string out;
        out.reserve(size);
        for (const std::string& piece : pieces_) {
            out.append(piece);
        }
        return out;
    }

  private:
    // An element held back until its end decides what becomes of it. Its
    // start tag is a piece of its own, followed by the pieces of its body:
    // closing it rewrites or drops those pieces where they are, so nested
    // elements cost no copying of their bodies from level to level.
    struct Frame {
        enum Kind { Container, KeptContainer, Ranged };
        std::string local;
        std::size_t tagPiece = 0;
        int depth = 0;
        int kept = 0;
        int manual = 0;
        Kind kind = Container;
        bool emptied = false;  // a Ranged element whose ranges were all deleted
    };

    std::string& target() { return pieces_.back(); }

    // Drops a frame's start tag and body: a plain piece always comes before
    // a start tag, so writing goes on there.
    void dropPieces(const Frame& frame) { pieces_.resize(frame.tagPiece); }

    // The ranges that survive; unreadable lists come back unchanged.
    std::optional<std::string> clipList(std::string_view text, std::size_t* before,
                                        std::size_t* after) const {
        const auto ranges = parseRangeList(text);
        if (!ranges) {
            return std::string(text);
        }
        const std::vector<RangeRef> kept = clipRanges(*ranges, deletions_);
        if (before) {
            *before = ranges->size();
        }
        if (after) {
            *after = kept.size();
        }
        if (kept.empty()) {
            return std::nullopt;
        }
        return rangeListName(kept);
    }

    void drop(const opc::Token& token) {
        if (token.kind == opc::Token::Start) {
            skipDepth_ = 1;
        }
    }

    void keep(const opc::Token& token, std::string tag) {
        if (!frames_.empty() && frames_.back().depth == depth_) {
            ++frames_.back().kept;
        }
        target().append(tag);
        if (token.kind == opc::Token::Start) {
            ++depth_;
        }
    }

    void keepWithRef(opc::TagScanner& scanner, const opc::Token& token, const char* attribute,
                     bool dropEmpty) {
        bool found = false;
        const auto value = scanner.attribute(attribute, &found);
        if (!found) {
            keep(token, std::string(token.raw));
            return;
        }
        const auto clipped = clipList(value, nullptr, nullptr);
        if (!clipped && dropEmpty) {
            drop(token);
            return;
        }
        keep(token, clipped ? opc::withAttribute(token.raw, attribute, attribute, *clipped)
                            : std::string(token.raw));
    }

    void pushFrame(const opc::Token& token, Frame::Kind kind) {
        Frame frame;
        frame.local = std::string(token.local);
        pieces_.emplace_back(token.raw);
        frame.tagPiece = pieces_.size() - 1;
        pieces_.emplace_back();
        frame.depth = depth_ + 1;
        frame.kind = kind;
        frames_.push_back(std::move(frame));
        ++depth_;
    }

    bool inside(std::string_view container) const {
        return !frames_.empty() && frames_.back().local == container &&
               frames_.back().depth == depth_;
    }

    void element(opc::TagScanner& scanner, const opc::Token& token) {
        const std::string_view local = token.local;
        // Names such as col, brk or autoFilter recur in drawings, extensions
        // and tables with other meanings: only the worksheet's own count.
        const bool topLevel = depth_ == childDepth_;
        if (topLevel) {
            filter_.reset();  // filter columns belong to the autoFilter just before
        }
        if (token.kind == opc::Token::Start && isContainer(local) && topLevel) {
            pushFrame(token, Frame::Container);
            return;
        }
        // Extensions (x14 conditional formatting and data validation) keep
        // their ranges in an xm:sqref element's text. Sparklines are small
        // charts and, like charts, keep their addresses: they usually sit in
        // empty cells beside the data, so clipping them would delete them.
        if (token.kind == opc::Token::Start && topLevel && local == "extLst") {
            extLstDepth_ = depth_ + 1;
        }
        if (token.kind == opc::Token::Start && extLstDepth_ > 0 && depth_ > extLstDepth_) {
            if (local == "dataValidations" || local == "conditionalFormattings") {
                pushFrame(token, Frame::KeptContainer);
                return;
            }
            if (local == "conditionalFormatting" || local == "dataValidation") {
                pushFrame(token, Frame::Ranged);
                return;
            }
            if (local == "sqref" && !frames_.empty() && frames_.back().kind == Frame::Ranged &&
                frames_.back().depth == depth_) {
                target().append(token.raw);
                ++depth_;
                capturing_ = true;
                return;
            }
        }
        if (local == "dimension" && topLevel) {
            keep(token, opc::withAttribute(token.raw, "ref", "ref", dimension_));
        } else if (local == "col" && inside("cols")) {
            const std::int64_t min = lineNumber(scanner.attribute("min"));
            const std::int64_t max = lineNumber(scanner.attribute("max"));
            if (min == 0 || max < min) {
                keep(token, std::string(token.raw));
                return;
            }
            const auto span = columns_.map(min, max);
            if (!span) {
                drop(token);
                return;
            }
            std::string tag =
                opc::withAttribute(token.raw, "min", "min", std::to_string(span->first));
            keep(token, opc::withAttribute(tag, "max", "max", std::to_string(span->second)));
        } else if (local == "mergeCell" && inside("mergeCells")) {
            const auto range = parseRange(scanner.attribute("ref"));
            const auto clipped = range ? clipMerge(*range, deletions_) : std::nullopt;
            if (range && !clipped) {
                drop(token);
                return;
            }
            keep(token, clipped ? opc::withAttribute(token.raw, "ref", "ref", rangeName(*clipped))
                                : std::string(token.raw));
        } else if ((local == "conditionalFormatting" && topLevel) ||
                   (local == "dataValidation" && inside("dataValidations")) ||
                   (local == "protectedRange" && inside("protectedRanges")) ||
                   (local == "ignoredError" && inside("ignoredErrors"))) {
            keepWithRef(scanner, token, "sqref", true);
        } else if (local == "autoFilter" && topLevel) {
            autoFilter(scanner, token);
        } else if (local == "filterColumn" && filter_ && depth_ == filter_->childDepth) {
            filterColumn(scanner, token);
        } else if (local == "selection") {
            selection(scanner, token);
        } else if (local == "pane") {
            pane(scanner, token);
        } else if (local == "sheetView" || local == "customSheetView") {
            bool found = false;
            const auto cell = scanner.attribute("topLeftCell", &found);
            keep(token, found ? opc::withAttribute(token.raw, "topLeftCell", "topLeftCell",
                                                   viewCorner(cell, 0, 0))
                              : std::string(token.raw));
        } else if (local == "brk" && (inside("rowBreaks") || inside("colBreaks"))) {
            pageBreak(scanner, token);
        } else {
            keep(token, std::string(token.raw));
        }
    }

    void autoFilter(opc::TagScanner& scanner, const opc::Token& token) {
        const auto before = parseRange(scanner.attribute("ref"));
        auto clipped = before ? AutoFilterClip::of(*before, deletions_) : std::nullopt;
        keepWithRef(scanner, token, "ref", true);
        if (clipped && token.kind == opc::Token::Start) {
            filter_ = Filter{*clipped, depth_};
        }
    }

    void filterColumn(opc::TagScanner& scanner, const opc::Token& token) {
        const auto text = scanner.attribute("colId");
        const std::int64_t id = text == "0" ? 0 : lineNumber(text);
        if (text != "0" && id == 0) {
            keep(token, std::string(token.raw));
            return;
        }
        const auto now = filter_->clip.column(id);
        if (!now) {
            drop(token);
            return;
        }
        keep(token, *now == id
                        ? std::string(token.raw)
                        : opc::withAttribute(token.raw, "colId", "colId", std::to_string(*now)));
    }

    // A frozen pane's split counts rows and columns; a split in twips (not
    // frozen) puts no bound on the top-left cell.
    void pane(opc::TagScanner& scanner, const opc::Token& token) {
        bool found = false;
        const auto cell = scanner.attribute("topLeftCell", &found);
        if (!found) {
            keep(token, std::string(token.raw));
            return;
        }
        const auto state = scanner.attribute("state");
        const bool frozen = state == "frozen" || state == "frozenSplit";
        const std::int64_t columnsFrozen = frozen ? lineNumber(scanner.attribute("xSplit")) : 0;
        const std::int64_t rowsFrozen = frozen ? lineNumber(scanner.attribute("ySplit")) : 0;
        keep(token, opc::withAttribute(token.raw, "topLeftCell", "topLeftCell",
                                       viewCorner(cell, rowsFrozen, columnsFrozen)));
    }

    std::string viewCorner(std::string_view text, std::int64_t rowsFrozen,
                           std::int64_t columnsFrozen) const {
        const auto cell = parseCell(text);
        if (!cell) {
            return std::string(text);
        }
        const CellRef moved =
            engine::viewCorner(*cell, deletions_, used_, rowsFrozen, columnsFrozen);
        return cellName(moved.row, moved.column);
    }

    // The active cell and ranges as written: an active cell that cannot be
    // read stays as it is, and stands for the selection when none is left.
    void selection(opc::TagScanner& scanner, const opc::Token& token) {
        std::string tag(token.raw);
        bool hasActive = false;
        const auto activeText = scanner.attribute("activeCell", &hasActive);
        const auto active = hasActive ? parseCell(activeText) : CellRef{1, 1};
        bool hasSqref = false;
        const auto sqref = scanner.attribute("sqref", &hasSqref);
        const auto ranges = hasSqref ? parseRangeList(sqref) : std::nullopt;
        std::size_t activeRange = 0;
        const auto activeId = scanner.attribute("activeCellId");
        std::from_chars(activeId.data(), activeId.data() + activeId.size(), activeRange);
        const ClippedSelection clipped =
            clipSelection(Selection{active.value_or(CellRef{1, 1}),
                                    ranges.value_or(std::vector<RangeRef>{}), activeRange},
                          deletions_);
        const CellRef& moved = clipped.selection.active;
        const std::string activeCell =
            active ? cellName(moved.row, moved.column) : std::string(activeText);
        if (hasActive) {
            tag = opc::withAttribute(tag, "activeCell", "activeCell", activeCell);
        }
        if (ranges) {
            const bool emptied = clipRanges(*ranges, deletions_).empty();
            tag =
                opc::withAttribute(tag, "sqref", "sqref",
                                   emptied ? activeCell : rangeListName(clipped.selection.ranges));
            // The active range's new place; the first by default.
            const std::size_t movedId = clipped.selection.activeRange;
            if (clipped.rangesDropped) {
                tag = movedId == 0 ? opc::withoutAttribute(tag, "activeCellId")
                                   : opc::withAttribute(tag, "activeCellId", "activeCellId",
                                                        std::to_string(movedId));
            }
        }
        keep(token, tag);
    }

    void pageBreak(opc::TagScanner& scanner, const opc::Token& token) {
        const bool rowsBreak = frames_.back().local == "rowBreaks";
        const DeletedLines& lines = rowsBreak ? rows_ : columns_;
        const std::int64_t n = lineNumber(scanner.attribute("id"));
        const auto moved = moveBreak(n, lines);
        if (!moved) {
            drop(token);
            return;
        }
        const auto man = scanner.attribute("man");
        if (man == "1" || man == "true") {
            ++frames_.back().manual;
        }
        keep(token, n >= 1 ? opc::withAttribute(token.raw, "id", "id", std::to_string(*moved))
                           : std::string(token.raw));
    }

    void closeFrame(std::string_view endTag) {
        const Frame frame = std::move(frames_.back());
        frames_.pop_back();
        const bool keptByParent = !frames_.empty() && frames_.back().depth == depth_ - 1;
        if (frame.kind == Frame::Ranged) {
            if (frame.emptied) {
                dropPieces(frame);
                return;
            }
            if (keptByParent) {
                ++frames_.back().kept;
            }
            target().append(endTag);
            return;
        }
        if (frame.kept == 0 && frame.kind == Frame::Container) {
            dropPieces(frame);
            return;
        }
        std::string& tag = pieces_[frame.tagPiece];
        opc::TagScanner scanner{std::string_view(tag)};
        opc::Token token;
        scanner.next(token);
        bool hasCount = false, hasManual = false;
        scanner.attribute("count", &hasCount);
        scanner.attribute("manualBreakCount", &hasManual);
        std::string rewritten = tag;
        if (hasCount) {
            rewritten = opc::withAttribute(rewritten, "count", "count", std::to_string(frame.kept));
        }
        if (hasManual) {
            rewritten = opc::withAttribute(rewritten, "manualBreakCount", "manualBreakCount",
                                           std::to_string(frame.manual));
        }
        tag = std::move(rewritten);
        if (keptByParent) {
            ++frames_.back().kept;
        }
        target().append(endTag);
    }

    // The text of an extension's xm:sqref element has been read.
    void endCapture() {
        capturing_ = false;
        std::size_t before = 0, after = 0;
        const auto clipped = clipList(captured_, &before, &after);
        if (!clipped) {
            frames_.back().emptied = true;
        } else {
            target().append(*clipped);
        }
        captured_.clear();
    }

    const DeletedLines& rows_;
    const DeletedLines& columns_;
    const SheetDeletions deletions_;
    const std::string& dimension_;
    RangeRef used_;  // the saved used range
    std::vector<std::string> pieces_{1};
    std::vector<Frame> frames_;
    struct Filter {
        AutoFilterClip clip;  // the worksheet's autoFilter
        int childDepth = 0;
    };
    std::optional<Filter> filter_;
    int extLstDepth_ = 0;  // depth inside the worksheet's extLst, 0 outside it
    bool capturing_ = false;
    std::string captured_;
    int childDepth_;  // depth of the worksheet's own children in this fragment
    int depth_ = 0;
    int skipDepth_ = 0;
};

}  // namespace

std::string rewriteCoordinates(std::string_view xml, const DeletedLines& rows,
                               const DeletedLines& columns, const std::string& dimension,
                               int childDepth) {
    return Rewriter(rows, columns, dimension, childDepth).run(xml);
}

}  // namespace engine::ooxml
