// SPDX-License-Identifier: Apache-2.0
#include "filelist/FilePattern.h"

#include <QChar>
#include <QList>
#include <algorithm>

namespace tess {
namespace {

char32_t fold(char32_t c) {
    return QChar::toCaseFolded(c);
}

std::u32string foldedName(const QString& name) {
    std::u32string out;
    out.reserve(static_cast<size_t>(name.size()));
    for (char32_t c : name.toUcs4()) {
        out.push_back(fold(c));
    }
    return out;
}

}  // namespace

FilePattern::FilePattern(const QString& pattern) {
    if (pattern.contains(u'/')) {
        never_ = true;
        return;
    }
    // "*.*" is everything, names without a dot included.
    const QList<uint> cs =
        pattern == QStringLiteral("*.*") ? QString(u'*').toUcs4() : pattern.toUcs4();
    for (qsizetype i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        const char32_t next = i + 1 < cs.size() ? cs[i + 1] : 0;
        if (c == U'*') {
            tokens_.push_back({next == U'.' ? Kind::DosStar : Kind::Star, 0});
        } else if (c == U'?') {
            tokens_.push_back({Kind::DosQm, 0});
        } else if (c == U'.' && (next == U'*' || next == U'?' || next == 0)) {
            tokens_.push_back({Kind::DosDot, 0});
        } else {
            tokens_.push_back({Kind::Literal, fold(c)});
        }
    }
}

// A set-of-states simulation: one pass over the name, each step linear in the
// pattern length, so no pattern can make matching blow up.
bool FilePattern::matches(const QString& name) const {
    if (never_) {
        return false;
    }
    const std::u32string s = foldedName(name);
    const size_t lastDot = s.rfind(U'.');
    const size_t n = tokens_.size();
    std::vector<char> live(n + 1, 0), next(n + 1, 0);

    // Adds state j and every state reachable from it without consuming a
    // character, given the position in the name.
    auto close = [&](std::vector<char>& set, size_t j, size_t pos) {
        while (j <= n && !set[j]) {
            set[j] = 1;
            if (j == n) {
                return;
            }
            const Kind k = tokens_[j].kind;
            const bool atDotOrEnd = pos == s.size() || s[pos] == U'.';
            const bool empty = k == Kind::Star || k == Kind::DosStar ||
                               (k == Kind::DosQm && atDotOrEnd) ||
                               (k == Kind::DosDot && pos == s.size());
            if (!empty) {
                return;
            }
            ++j;
        }
    };

    close(live, 0, 0);
    for (size_t pos = 0; pos < s.size(); ++pos) {
        std::fill(next.begin(), next.end(), 0);
        const char32_t c = s[pos];
        bool any = false;
        for (size_t j = 0; j < n; ++j) {
            if (!live[j]) {
                continue;
            }
            const Token& t = tokens_[j];
            switch (t.kind) {
                case Kind::Literal:
                    if (t.ch == c) {
                        close(next, j + 1, pos + 1);
                        any = true;
                    }
                    break;
                case Kind::Star:
                    close(next, j, pos + 1);
                    any = true;
                    break;
                case Kind::DosStar:
                    // It may not swallow the last dot of the name.
                    if (lastDot == std::u32string::npos || pos < lastDot) {
                        close(next, j, pos + 1);
                        any = true;
                    }
                    break;
                case Kind::DosQm:
                    if (c != U'.') {
                        close(next, j + 1, pos + 1);
                        any = true;
                    }
                    break;
                case Kind::DosDot:
                    if (c == U'.') {
                        close(next, j + 1, pos + 1);
                        any = true;
                    }
                    break;
            }
        }
        if (!any) {
            return false;
        }
        live.swap(next);
    }
    return live[n] != 0;
}

}  // namespace tess
