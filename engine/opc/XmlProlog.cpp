// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/XmlProlog.h"

#include <algorithm>

#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

bool isSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

}  // namespace

void XmlPrologWatch::feed(const char* data, std::size_t size, const std::string& part) {
    for (std::size_t i = 0; i < size && state_ != State::Done; ++i) {
        if (state_ == State::Start) {
            seen_ += data[i];
            start(part);
            continue;
        }
        if (stride_ == 2) {
            if (skip_ > 0) {
                --skip_;
                continue;
            }
            skip_ = 1;
        }
        step(data[i], part);
    }
}

// The first bytes tell the encoding: a byte order mark, or in UTF-16
// without one the "<" of the first markup beside a zero byte. UTF-16 has
// every ASCII character in one byte of a pair, the other byte zero.
void XmlPrologWatch::start(const std::string& part) {
    static const std::string kUtf8("\xEF\xBB\xBF", 3), kLittle("\xFF\xFE", 2), kBig("\xFE\xFF", 2),
        kLittleLt("<\0", 2), kBigLt(std::string("\0<", 2));
    const auto is = [&](const std::string& mark) { return seen_ == mark; };
    if (is(kUtf8) || is(kLittle) || is(kBig)) {
        stride_ = is(kUtf8) ? 1 : 2;
        skip_ = is(kBig) ? 1 : 0;
        seen_.clear();
        state_ = State::Between;
        return;
    }
    if (is(kLittleLt) || is(kBigLt)) {
        stride_ = 2;
        skip_ = is(kBigLt) ? 1 : 0;
        seen_.clear();
        state_ = State::Between;
        step('<', part);
        return;
    }
    for (const std::string* mark : {&kUtf8, &kLittle, &kBig, &kLittleLt, &kBigLt}) {
        if (mark->compare(0, seen_.size(), seen_) == 0) {
            return;  // may still become one
        }
    }
    const std::string pending = std::move(seen_);
    seen_.clear();
    state_ = State::Between;
    for (char ch : pending) {
        step(ch, part);
    }
}

void XmlPrologWatch::step(char ch, const std::string& part) {
    switch (state_) {
        case State::Start:
        case State::Done:
            return;
        case State::Between:
            if (ch == '<') {
                state_ = State::Open;
            } else if (!isSpace(ch)) {
                state_ = State::Done;  // not XML, or text: no prolog to watch
            }
            return;
        case State::Open:
            state_ = ch == '?' ? State::Instruction : ch == '!' ? State::Bang : State::Done;
            endMatched_ = 0;
            seen_.clear();
            return;
        case State::Bang:
            seen_ += ch;
            if (seen_ == "--") {
                state_ = State::Comment;
            } else if (seen_ == "DOCTYPE") {
                throw EngineError(
                    ErrorKind::DamagedPart,
                    "the part \"" + part + "\" has a document type declaration (refused)");
            } else if (std::string("--").compare(0, seen_.size(), seen_) != 0 &&
                       std::string("DOCTYPE").compare(0, seen_.size(), seen_) != 0) {
                state_ = State::Done;
            }
            return;
        case State::Comment:
            endMatched_ =
                ch == '-' ? std::min(endMatched_ + 1, 2) : (ch == '>' && endMatched_ == 2 ? 3 : 0);
            if (endMatched_ == 3) {
                state_ = State::Between;
            }
            return;
        case State::Instruction:
            endMatched_ = ch == '?' ? 1 : (ch == '>' && endMatched_ == 1 ? 2 : 0);
            if (endMatched_ == 2) {
                state_ = State::Between;
            }
            return;
    }
}

}  // namespace engine::opc
