/*
 * Rewrites a worksheet's XML after rows and columns are deleted. A single pass over its tags
 * copies everything through, but moves, clips, clamps or drops each element that names cells, so
 * references follow the surviving lines and ranges that lose all their cells go away. Rewriter
 * keeps the result, a stack of open container frames whose children are buffered until the end tag
 * shows how many were kept, an element depth, and a skip depth for swallowing a dropped element's
 * subtree. rewriteCoordinates builds one Rewriter per call, so the borrowed DeletedLines and
 * dimension need only outlive that call.
 */
#include "CoordinateElements.h"

#include <optional>
#include <vector>

#include "CellRef.h"
#include "DeletedLines.h"
#include "TagScanner.h"

namespace engine {
namespace {

// Elements whose count attribute follows their kept children, and that go
// away when no child is left (the schema forbids them empty).
bool isContainer(std::string_view local) {
    return local == "cols" || local == "mergeCells" || local == "dataValidations" ||
           local == "protectedRanges" || local == "ignoredErrors" || local == "rowBreaks" ||
           local == "colBreaks";
}

class Rewriter {
  public:
    Rewriter(const DeletedLines& rows, const DeletedLines& columns, const std::string& dimension)
        : rows_(rows), columns_(columns), dimension_(dimension) {}

    // Element starts go to element(). The end tag of the innermost open container, at that
    // container's own depth, closes the frame. Anything else is copied to the current target, and
    // an ordinary end tag lowers the depth.
    std::string run(std::string_view xml) {
        TagScanner scanner(xml);
        Token token;
        while (scanner.next(token)) {
            // While a dropped subtree is skipped, nested starts and ends are only counted. The end
            // that brings the count back to zero is the dropped element's own, and it is swallowed
            // too.
            if (skipDepth_ > 0) {
                if (token.kind == Token::Start) {
                    ++skipDepth_;
                } else if (token.kind == Token::End) {
                    --skipDepth_;
                }
                continue;
            }
            if (token.kind == Token::Start || token.kind == Token::Empty) {
                element(scanner, token);
            } else if (token.kind == Token::End && !frames_.empty() &&
                       frames_.back().depth == depth_ && token.local == frames_.back().local) {
                closeFrame(token.raw);
                --depth_;
            } else {
                if (token.kind == Token::End) {
                    --depth_;
                }
                target().append(token.raw);
            }
        }
        // Frames still open are flushed innermost first into the frame around them. They keep
        // their start tag and body, but get no end tag and no recount.
        while (!frames_.empty()) {  // unbalanced fragment: keep what was read
            Frame frame = std::move(frames_.back());
            frames_.pop_back();
            target().append(frame.startTag).append(frame.body);
        }
        return std::move(out_);
    }

  private:
    // One open container: its start tag is held back until the count is known, and its children
    // are buffered in body. depth is the depth its direct children sit at, kept is how many of
    // them survived, and manual is how many kept page breaks are manual.
    struct Frame {
        std::string local;
        std::string startTag;
        std::string body;
        int depth = 0;
        int kept = 0;
        int manual = 0;
    };

    // Kept output goes to the innermost open container's body, or to the result when none is open.
    std::string& target() { return frames_.empty() ? out_ : frames_.back().body; }

    // A range survives only when both its rows and its columns map to a span; the result is in the
    // renumbered coordinates.
    std::optional<RangeRef> clip(const RangeRef& r) const {
        const auto rowSpan = rows_.map(r.row1, r.row2);
        const auto columnSpan = columns_.map(r.column1, r.column2);
        if (!rowSpan || !columnSpan) {
            return std::nullopt;
        }
        return RangeRef{rowSpan->first, columnSpan->first, rowSpan->second, columnSpan->second};
    }

    // The ranges that survive; unreadable lists come back unchanged.
    std::optional<std::string> clipList(std::string_view text, std::size_t* before,
                                        std::size_t* after) const {
        // An unreadable list leaves before and after as the caller set them.
        const auto ranges = parseRangeList(text);
        if (!ranges) {
            return std::string(text);
        }
        std::vector<RangeRef> kept;
        for (const auto& r : *ranges) {
            if (auto c = clip(r)) {
                kept.push_back(*c);
            }
        }
        if (before) {
            *before = ranges->size();
        }
        if (after) {
            *after = kept.size();
        }
        // No range left yields nothing, which callers take as the cue to drop the element.
        if (kept.empty()) {
            return std::nullopt;
        }
        return rangeListName(kept);
    }

    std::string clampCell(std::string_view text) const {
        const auto cell = parseCell(text);
        if (!cell) {
            return std::string(text);
        }
        // Row and column are clamped separately and raised to at least 1, so the result always
        // names a row and column of 1 or more.
        return cellName(std::max<std::int64_t>(1, rows_.clamp(cell->row)),
                        std::max<std::int64_t>(1, columns_.clamp(cell->column)));
    }

    // An empty element is dropped simply by not appending it. A start tag sets the skip depth, so
    // run() discards everything up to its end tag.
    void drop(const Token& token) {
        if (token.kind == Token::Start) {
            skipDepth_ = 1;
        }
    }

    void keep(const Token& token, std::string tag) {
        // The element counts as kept only when it is a direct child of the innermost container,
        // whose frame depth then equals the current depth.
        if (!frames_.empty() && frames_.back().depth == depth_) {
            ++frames_.back().kept;
        }
        target().append(tag);
        if (token.kind == Token::Start) {
            ++depth_;
        }
    }

    void keepWithRef(TagScanner& scanner, const Token& token, const char* attribute,
                     bool dropEmpty) {
        bool found = false;
        const auto value = scanner.attribute(attribute, &found);
        // An element without the attribute names no cells and is kept as it is.
        if (!found) {
            keep(token, std::string(token.raw));
            return;
        }
        const auto clipped = clipList(value, nullptr, nullptr);
        if (!clipped && dropEmpty) {
            drop(token);
            return;
        }
        keep(token, clipped ? withAttribute(token.raw, attribute, attribute, *clipped)
                            : std::string(token.raw));
    }

    void element(TagScanner& scanner, const Token& token) {
        const std::string_view local = token.local;
        // A container is buffered rather than written, so closeFrame can recount it or drop it.
        if (isContainer(local) && token.kind == Token::Start) {
            frames_.push_back(
                Frame{std::string(local), std::string(token.raw), {}, depth_ + 1, 0, 0});
            ++depth_;
            return;
        }
        if (local == "dimension") {
            keep(token, withAttribute(token.raw, "ref", "ref", dimension_));
        } else if (local == "col") {
            const auto span = columns_.map(std::stoll(std::string(scanner.attribute("min"))),
                                           std::stoll(std::string(scanner.attribute("max"))));
            // The col's min..max span is mapped to the surviving columns; when none are left, the
            // col goes.
            if (!span) {
                drop(token);
                return;
            }
            std::string tag = withAttribute(token.raw, "min", "min", std::to_string(span->first));
            keep(token, withAttribute(tag, "max", "max", std::to_string(span->second)));
        } else if (local == "mergeCell") {
            const auto range = parseRange(scanner.attribute("ref"));
            const auto clipped = range ? clip(*range) : std::nullopt;
            // An unreadable ref is kept unchanged. A readable one is dropped when it clips away
            // entirely or collapses to one cell, with equal first and last rows and equal first
            // and last columns.
            if (range && (!clipped || (clipped->row1 == clipped->row2 &&
                                       clipped->column1 == clipped->column2))) {
                drop(token);  // a merge of one cell is no merge
                return;
            }
            keep(token, clipped ? withAttribute(token.raw, "ref", "ref", rangeName(*clipped))
                                : std::string(token.raw));
        } else if (local == "conditionalFormatting" || local == "dataValidation" ||
                   local == "protectedRange" || local == "ignoredError") {
            keepWithRef(scanner, token, "sqref", true);
        } else if (local == "autoFilter") {
            keepWithRef(scanner, token, "ref", true);
        } else if (local == "selection") {
            selection(scanner, token);
        } else if (local == "pane") {
            bool found = false;
            const auto cell = scanner.attribute("topLeftCell", &found);
            keep(token,
                 found ? withAttribute(token.raw, "topLeftCell", "topLeftCell", clampCell(cell))
                       : std::string(token.raw));
        } else if (local == "brk" && !frames_.empty() &&
                   (frames_.back().local == "rowBreaks" || frames_.back().local == "colBreaks")) {
            pageBreak(scanner, token);
        } else {
            keep(token, std::string(token.raw));
        }
    }

    void selection(TagScanner& scanner, const Token& token) {
        std::string tag(token.raw);
        bool hasActive = false;
        const auto active = scanner.attribute("activeCell", &hasActive);
        // Without an activeCell, A1 is used only as the sqref of a selection whose ranges all clip
        // away.
        const std::string activeCell = hasActive ? clampCell(active) : "A1";
        if (hasActive) {
            tag = withAttribute(tag, "activeCell", "activeCell", activeCell);
        }
        bool hasSqref = false;
        const auto sqref = scanner.attribute("sqref", &hasSqref);
        if (hasSqref) {
            std::size_t before = 0, after = 0;
            const auto clipped = clipList(sqref, &before, &after);
            tag = withAttribute(tag, "sqref", "sqref", clipped ? *clipped : activeCell);
            // activeCellId is removed when any range was lost, since the list it indexes is now
            // shorter. An unreadable list leaves both counts at 0, so the attribute stays.
            if (before != after) {
                tag = withoutAttribute(tag, "activeCellId");
            }
        }
        keep(token, tag);
    }

    void pageBreak(TagScanner& scanner, const Token& token) {
        // This is only reached with a rowBreaks or colBreaks frame on top, so frames_.back() is
        // that container.
        const bool rowsBreak = frames_.back().local == "rowBreaks";
        const DeletedLines& lines = rowsBreak ? rows_ : columns_;
        const std::string id(scanner.attribute("id"));
        std::int64_t n = 0;
        try {
            n = std::stoll(id);
        } catch (...) {
            keep(token, std::string(token.raw));
            return;
        }
        // A break after line n stays with line n.
        if (n >= 1 && lines.isDeleted(n)) {
            drop(token);
            return;
        }
        // Manual breaks are counted here so closeFrame can rewrite manualBreakCount. A break with
        // an id below 1 is kept unrenumbered but still counts.
        const auto man = scanner.attribute("man");
        if (man == "1" || man == "true") {
            ++frames_.back().manual;
        }
        keep(token, n >= 1
                        ? withAttribute(token.raw, "id", "id", std::to_string(lines.toCurrent(n)))
                        : std::string(token.raw));
    }

    void closeFrame(std::string_view endTag) {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        // A container with no kept child is discarded whole, including its start tag, body and end
        // tag.
        if (frame.kept == 0) {
            return;
        }
        std::string tag = frame.startTag;
        TagScanner scanner{std::string_view(tag)};
        Token token;
        scanner.next(token);
        // count and manualBreakCount are rewritten only when the start tag already carries them
        // with a value.
        if (!scanner.attribute("count").empty()) {
            tag = withAttribute(tag, "count", "count", std::to_string(frame.kept));
        }
        if (!scanner.attribute("manualBreakCount").empty()) {
            tag = withAttribute(tag, "manualBreakCount", "manualBreakCount",
                                std::to_string(frame.manual));
        }
        // depth_ still holds this container's depth, because run() lowers it afterwards. The
        // depth_ - 1 test therefore credits only an enclosing container it sits directly in.
        if (!frames_.empty() && frames_.back().depth == depth_ - 1) {
            ++frames_.back().kept;
        }
        target().append(tag).append(frame.body).append(endTag);
    }

    const DeletedLines& rows_;
    const DeletedLines& columns_;
    const std::string& dimension_;
    std::string out_;
    std::vector<Frame> frames_;
    // depth_ counts open kept elements, containers included; skipDepth_ is nonzero only while a
    // dropped subtree is being consumed.
    int depth_ = 0;
    int skipDepth_ = 0;
};

}  // namespace

std::string rewriteCoordinates(std::string_view xml, const DeletedLines& rows,
                               const DeletedLines& columns, const std::string& dimension) {
    return Rewriter(rows, columns, dimension).run(xml);
}

}  // namespace engine
