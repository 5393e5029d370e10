// SPDX-License-Identifier: Apache-2.0
// A small, bounds-checked pull scanner over the tags of an XML stream.
//
// Worksheet cell data runs to hundreds of megabytes of rows and cells; a full
// XML parser spends most of its time on work the engine does not need. This
// scanner only finds tags, their names and attributes, and hands back every
// byte it passed (tags and the text between them) so callers can copy the
// stream verbatim. It refuses document type declarations, so no entity can be
// declared or expanded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes/ReadAhead.h"
#include "engine/bytes/UninitializedBytes.h"

namespace engine::opc {

struct Attribute {
    std::string_view name;   // qualified name as written
    std::string_view value;  // raw value, between the quotes
};

struct Token {
    enum Kind { Text, Start, Empty, End, Other };
    Kind kind = Text;
    std::string_view raw;    // the bytes of the token, valid until next()
    std::string_view name;   // qualified element name (Start, Empty, End)
    std::string_view local;  // element name without prefix
    std::uint64_t offset = 0;
};

class TagScanner {
  public:
    // Reads up to n bytes into the buffer; returns 0 at the end of the stream.
    using Source = std::function<std::size_t(char* buffer, std::size_t n)>;

    explicit TagScanner(Source source);
    // A scanner over bytes already in memory.
    explicit TagScanner(std::string_view text);
    // A scanner over the pieces a read-ahead lends, scanned where they lie:
    // only a tag cut by the seam between two pieces is copied.
    explicit TagScanner(ReadAhead& ahead);

    // The next token; false at the end of the stream. Throws EngineError on
    // malformed markup.
    bool next(Token& token);

    // The attributes of the last Start or Empty token.
    const std::vector<Attribute>& attributes();
    // The value of the attribute with this qualified name, or an empty view
    // (and `found` false) when absent.
    std::string_view attribute(std::string_view name, bool* found = nullptr);

    std::uint64_t offset() const { return base_ + pos_; }

    // The bytes read ahead and not yet handed out as tokens.
    std::string_view pending() const { return {data_ + pos_, end_ - pos_}; }
    // Passes the first n bytes of pending() as read.
    void skip(std::size_t n) {
        pos_ += n;
        attributesParsed_ = false;
        tag_ = {};
    }
    // The stream's bytes [from, to) while the buffer still holds them (they
    // are let go as it refills); an empty view otherwise.
    std::string_view held(std::uint64_t from, std::uint64_t to) const;

  private:
    bool fill(std::size_t keepFrom);
    bool fillFromAhead(std::size_t keepFrom);
    std::size_t quickTag(const char* data, Token& token);
    std::size_t findTagEnd(std::size_t from);
    void parseAttributes();

    Source source_;
    ReadAhead* ahead_ = nullptr;
    UninitializedBytes buffer_;
    // The bytes scanned: buffer_, the text in memory or the piece lent.
    const char* data_ = nullptr;
    bool inMemory_ = false;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t base_ = 0;  // stream offset of data_[0]
    // One past the last '>' held, 0 for none: the loops of quickTag stop at
    // any '>' and so need no other bound while one lies ahead.
    std::size_t lastGt_ = 0;
    bool eof_ = false;
    std::string_view tag_;
    std::size_t nameEnd_ = 0;
    bool attributesParsed_ = false;
    std::vector<Attribute> attributes_;
};

// The raw tag with one attribute set (added before the tag's end when absent)
// or, with remove, taken out.
std::string withAttribute(std::string_view rawTag, std::string_view local, std::string_view qname,
                          std::string_view value);
std::string withoutAttribute(std::string_view rawTag, std::string_view local);

}  // namespace engine::opc
