// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/SharedStringsPart.h"

#include "engine/core/EngineError.h"
#include "engine/opc/TagScanner.h"

namespace engine::ooxml {

// Reads the part once, noting the root's start tag, the byte range that holds the entries, and
// each depth-one element's bytes as a view into text_. encode later rebuilds the part from these
// offsets, so the views and offsets all refer to text_ as stored here.
SharedStringsPart::SharedStringsPart(std::string text, const std::string& partName)
    : text_(std::move(text)) {
    opc::TagScanner scanner{std::string_view(text_)};
    opc::Token token;
    // depth counts the start tags still open; entryBegin is the offset of the depth-one element
    // now open.
    std::size_t depth = 0, entryBegin = 0;
    bool root = false;
    const std::string_view all(text_);
    try {
        while (scanner.next(token)) {
            const std::size_t at = std::size_t(token.offset);
            const std::size_t after = at + token.raw.size();
            if (token.kind == opc::Token::Start || token.kind == opc::Token::Empty) {
                // Until an entry is seen, the entry range is empty and sits right after the root's
                // start tag. With no entries, entriesBegin_ == entriesEnd_ == rootEnd_, so encode
                // copies everything after the root tag unchanged.
                if (depth == 0) {
                    root = true;
                    rootBegin_ = at;
                    rootEnd_ = after;
                    entriesBegin_ = entriesEnd_ = after;
                } else if (depth == 1) {
                    // Any other depth-one element is still kept as an entry, but it is noted as
                    // not understood; each one overwrites the message, so it names the last such
                    // element.
                    if (token.local != "si") {
                        notUnderstood_ = "the shared strings part holds " +
                                         std::string(token.name) + " beside its entries";
                    }
                    // Set at the first depth-one element only, so the bytes between the root tag
                    // and the first entry are copied by encode as they stand.
                    if (entries_.empty()) {
                        entriesBegin_ = at;
                    }
                    entryBegin = at;
                    // A self-closing entry has no end tag to close it, so it is stored at once.
                    if (token.kind == opc::Token::Empty) {
                        entries_.push_back(all.substr(at, after - at));
                        entriesEnd_ = after;
                    }
                }
                // Empty tags open nothing, so they leave the depth as it was.
                depth += token.kind == opc::Token::Start ? 1 : 0;
            } else if (token.kind == opc::Token::End) {
                if (depth == 0) {
                    throw EngineError(ErrorKind::DamagedPart, "an end tag without its start", {},
                                      token.offset);
                }
                // Falling back to depth one means a depth-one element has just closed. Its bytes,
                // from its start tag through this end tag, become an entry. entriesEnd_ follows
                // the last entry, so the root's end tag stays outside the range.
                if (--depth == 1) {
                    entries_.push_back(all.substr(entryBegin, after - entryBegin));
                    entriesEnd_ = after;
                }
            }
        }
    } catch (const EngineError& e) {
        // Scanner errors and the unmatched end tag are thrown again with the part's name.
        throw EngineError(e, "the shared strings part cannot be read: ", partName);
    }
    // Not one start tag was found, so there is no root to rewrite.
    if (!root) {
        throw EngineError(ErrorKind::DamagedPart, "the shared strings part is empty", partName);
    }
}

// plan.kept lists old entry indices in their new order, and each must be below entries_.size().
// The output is the bytes before the root, the root tag with new counts, the bytes before the
// first entry, the kept entries, then everything after the last entry.
std::string SharedStringsPart::encode(const StringPlan& plan, std::uint64_t references) const {
    std::string root = text_.substr(rootBegin_, rootEnd_ - rootBegin_);
    // For example, 3 kept entries shown by 10 cells give count="10" and uniqueCount="3".
    root = opc::withAttribute(root, "count", "count", std::to_string(references));
    root = opc::withAttribute(root, "uniqueCount", "uniqueCount", std::to_string(plan.kept.size()));
    std::string out;
    out.reserve(text_.size());
    out.append(text_, 0, rootBegin_);
    out += root;
    out.append(text_, rootEnd_, entriesBegin_ - rootEnd_);
    for (std::size_t old : plan.kept) {
        out += entries_[old];
    }
    out.append(text_, entriesEnd_, std::string::npos);
    return out;
}

}  // namespace engine::ooxml
