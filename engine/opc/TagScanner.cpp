// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/TagScanner.h"

#include <array>
#include <cstring>

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"

namespace engine::opc {
namespace {

// The starting size of the buffer that a Source fills; fill doubles it whenever one token fills it
// whole, so 256 KiB becomes 512 KiB, then 1 MiB, up to kMaxTagSize.
constexpr std::size_t kChunk = 256 * 1024;

// The four XML whitespace bytes; no other byte counts as space anywhere in the scanner.
bool isSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Names are a few bytes: a plain loop beats a library call.
std::string_view localName(std::string_view qname) {
    // The prefix is cut at the first colon, so "x:row" gives "row"; a name with no colon is
    // returned whole.
    for (std::size_t i = 0; i < qname.size(); ++i) {
        if (qname[i] == ':') {
            return qname.substr(i + 1);
        }
    }
    return qname;
}

// Bytes that end an element or attribute name in the common form of a tag;
// '>' among them bounds every loop of quickTag.
constexpr auto kNameStop = [] {
    // The table is built at compile time, so each name byte costs only one indexed read.
    std::array<bool, 256> table{};
    for (const unsigned char ch : {' ', '\t', '\n', '\r', '>', '/', '=', '<', '"', '\''}) {
        table[ch] = true;
    }
    return table;
}();

// The position one past the last '>' in [from, to), counted from `data`. Such a position is never
// 0, so 0 can stand for "no '>' there".
std::size_t lastGreaterThan(const char* data, std::size_t from, std::size_t to) {
    const void* found = ::memrchr(data + from, '>', to - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1 : 0;
}

// A name ends at whitespace, '>' or '/'. '=' does not end it, because the slow path only uses this
// for element names.
std::size_t nameEnd(std::string_view tag, std::size_t from) {
    while (from < tag.size() && !isSpace(tag[from]) && tag[from] != '>' && tag[from] != '/') {
        ++from;
    }
    return from;
}

}  // namespace

// The buffer starts at kChunk bytes. data_ must follow buffer_.data(), because every later resize
// may move the storage.
TagScanner::TagScanner(Source source) : source_(std::move(source)) {
    buffer_.resize(kChunk);
    data_ = buffer_.data();
}

// The whole text is already present, so eof_ is set and fill is never reached. lastGt_ is found
// once over all of it.
TagScanner::TagScanner(std::string_view text)
    : data_(text.data()), inMemory_(true), end_(text.size()), eof_(true) {
    lastGt_ = lastGreaterThan(text.data(), 0, text.size());
}

// There is no buffer of its own; the pieces of `ahead` are scanned where they lie, and buffer_ is
// used only to set bytes aside.
TagScanner::TagScanner(ReadAhead& ahead) : ahead_(&ahead) {}

// keepFrom is the start of an unfinished token; everything before it is dropped and the rest is
// kept in front of the new bytes.
bool TagScanner::fill(std::size_t keepFrom) {
    if (eof_) {
        return false;
    }
    if (ahead_ != nullptr) {
        return fillFromAhead(keepFrom);
    }
    // Keep the unfinished token; move it to the front to make room.
    if (keepFrom > 0) {
        std::memmove(buffer_.data(), buffer_.data() + keepFrom, end_ - keepFrom);
        base_ += keepFrom;
        pos_ -= keepFrom;
        end_ -= keepFrom;
        // lastGt_ shifts with the bytes. If its '>' lay in the dropped part, it becomes 0
        // ("none").
        lastGt_ = lastGt_ > keepFrom ? lastGt_ - keepFrom : 0;
    }
    // After the move the buffer is still full only when one token fills all of it, so the buffer
    // doubles instead of reading nothing.
    if (end_ == buffer_.size()) {
        if (buffer_.size() >= kMaxTagSize) {
            throw EngineError(ErrorKind::LimitExceeded,
                              "a tag longer than " + std::to_string(kMaxTagSize >> 20) + " MB", {},
                              base_);
        }
        buffer_.resize(buffer_.size() * 2);
        data_ = buffer_.data();
    }
    const std::size_t got = source_(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    // lastGreaterThan scans only the new bytes but returns a position in the whole buffer. Without
    // a new '>', the old value still marks a '>' in the kept bytes.
    if (const std::size_t gt = lastGreaterThan(buffer_.data(), end_, end_ + got)) {
        lastGt_ = gt;
    }
    end_ += got;
    return true;
}

// The unfinished tag at keepFrom, if any, goes in the room before the next
// piece, and the piece is scanned where it lies; a tag longer than that room
// is gathered in buffer_ with the piece after it.
bool TagScanner::fillFromAhead(std::size_t keepFrom) {
    // keep counts the bytes of the unfinished token that must survive into the next piece.
    const std::size_t keep = end_ - keepFrom;
    if (keep >= kMaxTagSize) {
        throw EngineError(ErrorKind::LimitExceeded,
                          "a tag longer than " + std::to_string(kMaxTagSize >> 20) + " MB", {},
                          base_);
    }
    // Set aside first: the piece these bytes lie in goes back to be filled
    // again as soon as the next one is asked for.
    if (keep == 0) {
        // Three cases: nothing to keep; the bytes already lie in buffer_ from earlier gathering,
        // so they are moved to its front; or they lie in a piece and are copied out.
        buffer_.clear();
    } else if (data_ == buffer_.data()) {
        if (keepFrom > 0) {
            std::memmove(buffer_.data(), buffer_.data() + keepFrom, keep);
        }
        buffer_.resize(keep);
    } else {
        buffer_.assign(data_ + keepFrom, data_ + end_);
    }
    const ReadAhead::Piece piece = ahead_->next();
    // Offsets stay absolute: the kept token's first byte becomes the new base, so pos_ drops by
    // keepFrom as well.
    const std::uint64_t start = base_ + keepFrom;
    const std::size_t keptGt = lastGt_ > keepFrom ? lastGt_ - keepFrom : 0;
    base_ = start;
    pos_ -= keepFrom;
    // At the end of the data the kept bytes stay in buffer_, and next then reports that the XML
    // ends inside a tag.
    if (piece.size == 0) {
        eof_ = true;
        data_ = buffer_.data();
        end_ = keep;
        lastGt_ = keptGt;
        return false;
    }
    // room is the space in front of the piece's data. With keep = 100 and enough room, the token
    // is copied just before the piece, so the token and the piece can be read as one run without
    // copying the piece.
    if (keep <= piece.room) {
        char* at = piece.data - keep;
        if (keep > 0) {
            std::memcpy(at, buffer_.data(), keep);
        }
        data_ = at;
    } else {
        // Gathered until what is held has doubled, so a long tag is scanned
        // again a few times in all, not once for every piece it spans.
        buffer_.insert(buffer_.end(), piece.data, piece.data + piece.size);
        // If the data ends early, the gathering stops with what it has, and the scan finds the tag
        // unfinished again.
        while (buffer_.size() < 2 * keep) {
            const ReadAhead::Piece more = ahead_->next();
            if (more.size == 0) {
                break;
            }
            buffer_.insert(buffer_.end(), more.data, more.data + more.size);
        }
        data_ = buffer_.data();
    }
    // When data_ is in a piece, the run is the kept bytes followed by that piece; when it is in
    // buffer_, it is the whole gathered run.
    end_ = data_ == buffer_.data() ? buffer_.size() : keep + piece.size;
    // The search starts past the kept bytes, and keptGt stands in when the new bytes hold no '>'.
    const std::size_t gt = lastGreaterThan(data_, keep, end_);
    lastGt_ = gt != 0 ? gt : keptGt;
    return true;
}

// A view of absolute offsets [from, to) is given only when all of it is still in the current run,
// and is empty otherwise. The next fill may move or drop those bytes.
std::string_view TagScanner::held(std::uint64_t from, std::uint64_t to) const {
    if (from < base_ || to < from || to > base_ + end_) {
        return {};
    }
    return {data_ + (from - base_), static_cast<std::size_t>(to - from)};
}

// The common tag in one pass: a name, attributes quoted without '>' in
// their values, and its end, or an end tag. Fills the token and the
// attributes and returns the position past the tag; 0 for anything else
// (comments, declarations, unusual spacing, malformed markup, a tag not
// whole in the buffer), which findTagEnd and parseAttributes then read.
std::size_t TagScanner::quickTag(const char* data, Token& token) {
    // Unless a '>' lies past the '<' at pos_, fall back to the slow path. Because one does, every
    // loop below that stops at '>' stops inside the run, and p[1] after a '/' is readable.
    if (lastGt_ <= pos_ + 1) {
        return 0;
    }
    auto stops = [](const char* at) { return kNameStop[static_cast<unsigned char>(*at)]; };
    const char* begin = data + pos_;
    const char* p = begin + 1;
    // '<!' and '<?' open comments, CDATA, declarations and processing instructions, which only
    // findTagEnd handles.
    const bool isEnd = *p == '/';
    if (isEnd) {
        ++p;
    } else if (*p == '!' || *p == '?') {
        return 0;
    }
    const char* name = p;
    while (!stops(p)) {
        ++p;
    }
    if (p == name) {
        return 0;
    }
    const std::string_view qname(name, static_cast<std::size_t>(p - name));
    if (isEnd) {
        while (isSpace(*p)) {
            ++p;
        }
        if (*p != '>') {
            return 0;
        }
        token.kind = Token::End;
    } else {
        attributes_.clear();
        for (;;) {
            while (isSpace(*p)) {
                ++p;
            }
            if (*p == '>' || (*p == '/' && p[1] == '>')) {
                break;
            }
            const char* attribute = p;
            while (!stops(p)) {
                ++p;
            }
            const char* attributeEnd = p;
            while (isSpace(*p)) {
                ++p;
            }
            // An attribute without '=' after its name, as in `<a b>`, is left to parseAttributes,
            // which throws for it.
            if (attributeEnd == attribute || *p != '=') {
                return 0;
            }
            ++p;
            while (isSpace(*p)) {
                ++p;
            }
            const char quote = *p;
            if (quote != '"' && quote != '\'') {
                return 0;
            }
            const char* value = ++p;
            // Stopping at '>' keeps the scan in bounds. A value holding '>', as in `b="x>y"`,
            // therefore falls back to the slow path, which skips quoted values whole.
            while (*p != quote && *p != '>') {
                ++p;
            }
            if (*p != quote) {
                return 0;
            }
            attributes_.push_back(
                {std::string_view(attribute, static_cast<std::size_t>(attributeEnd - attribute)),
                 std::string_view(value, static_cast<std::size_t>(p - value))});
            ++p;
        }
        token.kind = *p == '/' ? Token::Empty : Token::Start;
        p += *p == '/' ? 1 : 0;
        // This is the offset from '<' to the end of the name, the same value the slow path stores.
        nameEnd_ = static_cast<std::size_t>(qname.data() + qname.size() - begin);
        // The attributes have already been filled, so attributes() will not parse this tag again.
        attributesParsed_ = true;
    }
    const std::size_t stop = static_cast<std::size_t>(p + 1 - data);
    token.raw = std::string_view(begin, stop - pos_);
    token.name = qname;
    token.local = localName(qname);
    // tag_ is left empty for end tags, so attributes() gives none for them.
    if (!isEnd) {
        tag_ = token.raw;
    }
    pos_ = stop;
    return stop;
}

// The position just past the '>' that closes the tag opened at `from`, or 0
// when the buffer ends first.
std::size_t TagScanner::findTagEnd(std::size_t from) {
    // A 0 result tells next to refill, keeping the bytes from `from` on, and to try again.
    const char* data = data_;
    auto findText = [&](std::size_t start, const char* what) -> std::size_t {
        const std::size_t len = std::strlen(what);
        for (std::size_t i = start; i + len <= end_; ++i) {
            if (std::memcmp(data + i, what, len) == 0) {
                return i + len;
            }
        }
        return 0;
    };
    const std::size_t avail = end_ - from;
    auto startsWith = [&](const char* what) {
        const std::size_t len = std::strlen(what);
        return avail >= len && std::memcmp(data + from, what, len) == 0;
    };
    if (avail < 2) {
        return 0;
    }
    if (data[from + 1] == '!') {
        // A comment is told by four bytes: waiting for nine would refuse a
        // short comment at the very end of a part as truncated.
        if (avail < 4) {
            // Four bytes are enough to tell a comment, while CDATA needs nine. Other markup
            // beginning "<!" is refused below, so document type declarations never reach the
            // caller.
            return 0;
        }
        if (startsWith("<!--")) {
            // findText searches up to end_ and gives 0 when the closing text is not there yet,
            // which also leads to a refill.
            return findText(from + 4, "-->");
        }
        if (avail < 9) {
            return 0;
        }
        if (startsWith("<![CDATA[")) {
            return findText(from + 9, "]]>");
        }
        throw EngineError(
            ErrorKind::DamagedPart,
            "a document type declaration (refused: entity declarations are not accepted)");
    }
    if (data[from + 1] == '?') {
        return findText(from + 2, "?>");
    }
    // Worksheets are mostly tags: one table look-up per byte keeps this loop
    // short; quoted values are skipped whole.
    static const auto kSpecial = [] {
        std::array<bool, 256> table{};
        table['>'] = table['"'] = table['\''] = table['<'] = true;
        return table;
    }();
    // Each '>' inside a quoted value is skipped with its value. A '<' outside quotes means the tag
    // is broken.
    for (std::size_t i = from + 1; i < end_; ++i) {
        const char ch = data[i];
        if (!kSpecial[static_cast<unsigned char>(ch)]) {
            continue;
        }
        if (ch == '>') {
            return i + 1;
        }
        if (ch == '"' || ch == '\'') {
            // Values are short: a plain loop beats a library call here.
            std::size_t close = i + 1;
            while (close < end_ && data[close] != ch) {
                ++close;
            }
            if (close == end_) {
                // An unclosed quote is treated as an unfinished tag, so more bytes are read before
                // anything is judged.
                return 0;
            }
            i = close;
        } else if (ch == '<') {
            throw EngineError(ErrorKind::DamagedPart, "malformed markup", {}, base_ + from);
        }
    }
    return 0;
}

bool TagScanner::next(Token& token) {
    // Attribute state belongs to one token, so it is reset before each one.
    attributesParsed_ = false;
    tag_ = {};
    for (;;) {
        const char* data = data_;
        if (pos_ == end_) {
            // With nothing left unread, fill(pos_) keeps no bytes, since pos_ equals end_.
            if (inMemory_ || !fill(pos_)) {
                return false;
            }
            continue;
        }
        // The offset counts from the start of the data across all fills.
        token.offset = base_ + pos_;
        // Text runs to the next '<' or to the end of the buffer, so one run of text can come as
        // several Text tokens split at fills.
        if (data[pos_] != '<') {
            const void* lt = std::memchr(data + pos_, '<', end_ - pos_);
            const std::size_t stop =
                lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - data) : end_;
            token.kind = Token::Text;
            token.raw = std::string_view(data + pos_, stop - pos_);
            token.name = token.local = {};
            pos_ = stop;
            return true;
        }
        if (quickTag(data, token) != 0) {
            return true;
        }
        const std::size_t stop = findTagEnd(pos_);
        if (stop == 0) {
            // Refilling keeps the partial tag from pos_ onward, and the loop scans it again with
            // the new bytes.
            if (inMemory_ || !fill(pos_)) {
                throw EngineError(ErrorKind::DamagedPart, "the XML ends inside a tag", {},
                                  base_ + pos_);
            }
            continue;
        }
        token.raw = std::string_view(data + pos_, stop - pos_);
        pos_ = stop;
        const std::string_view raw = token.raw;
        // Comments, CDATA, declarations and processing instructions carry no name.
        if (raw[1] == '!' || raw[1] == '?') {
            token.kind = Token::Other;
            token.name = token.local = {};
            return true;
        }
        if (raw[1] == '/') {
            std::size_t n = nameEnd(raw, 2);
            token.kind = Token::End;
            token.name = raw.substr(2, n - 2);
        } else {
            nameEnd_ = nameEnd(raw, 1);
            // A tag is taken as empty when its byte before '>' is '/'.
            token.kind = raw[raw.size() - 2] == '/' ? Token::Empty : Token::Start;
            token.name = raw.substr(1, nameEnd_ - 1);
            tag_ = raw;
        }
        // This catches tags such as `< >` or `</>`, which quickTag passes on because they have no
        // name.
        if (token.name.empty()) {
            throw EngineError(ErrorKind::DamagedPart, "a tag without a name", {}, token.offset);
        }
        token.local = localName(token.name);
        return true;
    }
}

// Attributes are parsed only when they are asked for, from tag_ past the element name, and stop
// before the closing "/>" or ">".
void TagScanner::parseAttributes() {
    attributes_.clear();
    attributesParsed_ = true;
    const std::string_view tag = tag_;
    std::size_t i = nameEnd_;
    const std::size_t stop = tag.size() - (tag[tag.size() - 2] == '/' ? 2 : 1);
    for (;;) {
        while (i < stop && isSpace(tag[i])) {
            ++i;
        }
        if (i >= stop) {
            return;
        }
        const std::size_t nameStart = i;
        // A name runs to '='; spaces before it are allowed.
        while (i < stop && tag[i] != '=') {
            ++i;
        }
        std::size_t nameStop = i;
        while (nameStop > nameStart && isSpace(tag[nameStop - 1])) {
            --nameStop;
        }
        const std::string_view name = tag.substr(nameStart, nameStop - nameStart);
        if (i >= stop || name.empty()) {
            throw EngineError(
                ErrorKind::DamagedPart,
                "a malformed attribute in <" + std::string(tag.substr(1, nameEnd_ - 1)) + ">");
        }
        ++i;
        while (i < stop && isSpace(tag[i])) {
            ++i;
        }
        if (i >= stop || (tag[i] != '"' && tag[i] != '\'')) {
            throw EngineError(ErrorKind::DamagedPart, "an unquoted attribute value in <" +
                                                          std::string(tag.substr(1, nameEnd_ - 1)) +
                                                          ">");
        }
        const char quote = tag[i];
        std::size_t close = i + 1;
        // Here a value may hold '>', since the whole tag is already known.
        while (close < stop && tag[close] != quote) {
            ++close;
        }
        if (close >= stop) {
            throw EngineError(ErrorKind::DamagedPart, "an unterminated attribute value");
        }
        attributes_.push_back({name, tag.substr(i + 1, close - i - 1)});
        i = close + 1;
    }
}

// Text, end tags and other tokens leave tag_ empty, so they get an empty list without parsing.
const std::vector<Attribute>& TagScanner::attributes() {
    if (!attributesParsed_) {
        if (tag_.empty()) {
            attributes_.clear();
            attributesParsed_ = true;
        } else {
            parseAttributes();
        }
    }
    return attributes_;
}

// The first attribute whose written name, prefix included, equals `name` wins. `found` tells a
// missing attribute from an empty value.
std::string_view TagScanner::attribute(std::string_view name, bool* found) {
    for (const auto& a : attributes()) {
        if (a.name == name) {
            if (found) {
                *found = true;
            }
            return a.value;
        }
    }
    if (found) {
        *found = false;
    }
    return {};
}

namespace {

// Offsets of the attribute (from its leading space to its closing quote).
std::pair<std::size_t, std::size_t> findAttributeSpan(std::string_view tag,
                                                      std::string_view local) {
    // Each written name is compared whole against `local`, prefix included. The span runs from the
    // whitespace before the name to past its closing quote, so cutting it out leaves no doubled
    // space.
    std::size_t i = nameEnd(tag, 1);
    while (i < tag.size()) {
        const std::size_t spaceStart = i;
        while (i < tag.size() && isSpace(tag[i])) {
            ++i;
        }
        const std::size_t nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '>' &&
               tag[i] != '/') {
            ++i;
        }
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        if (name.empty()) {
            // An empty name means the scan has reached '>' or '/', so there are no further
            // attributes.
            return {std::string_view::npos, 0};
        }
        // '=' and any spaces before the quote are passed over.
        const std::size_t quoteAt = tag.find_first_of("\"'", i);
        if (quoteAt == std::string_view::npos) {
            return {std::string_view::npos, 0};
        }
        const std::size_t close = tag.find(tag[quoteAt], quoteAt + 1);
        if (close == std::string_view::npos) {
            return {std::string_view::npos, 0};
        }
        if (name == local) {
            return {spaceStart, close + 1};
        }
        i = close + 1;
    }
    return {std::string_view::npos, 0};
}

}  // namespace

std::string withAttribute(std::string_view rawTag, std::string_view local, std::string_view qname,
                          std::string_view value) {
    // An attribute found by `local` is replaced whole with a new one written with `qname`.
    const auto [from, to] = findAttributeSpan(rawTag, local);
    std::string inserted;
    inserted.reserve(qname.size() + value.size() + 4);
    inserted.append(" ").append(qname).append("=\"").append(value).append("\"");
    std::string out(rawTag);
    if (from != std::string_view::npos) {
        out.replace(from, to - from, inserted);
    } else {
        // Otherwise the new attribute goes before "/>" or ">": `<c r="A1"/>` with t="s" becomes
        // `<c r="A1" t="s"/>`.
        const std::size_t at = rawTag.size() - (rawTag[rawTag.size() - 2] == '/' ? 2 : 1);
        out.insert(at, inserted);
    }
    return out;
}

// The tag is returned unchanged when no attribute has that name.
std::string withoutAttribute(std::string_view rawTag, std::string_view local) {
    const auto [from, to] = findAttributeSpan(rawTag, local);
    std::string out(rawTag);
    if (from != std::string_view::npos) {
        out.erase(from, to - from);
    }
    return out;
}

}  // namespace engine::opc
