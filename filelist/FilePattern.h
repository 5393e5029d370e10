// SPDX-License-Identifier: Apache-2.0
// File-name patterns as users of Windows file dialogs and "dir" know them:
// "*" and "?" wildcards, compared without regard to case, where "*.*" also
// matches names without a dot and "*.xl*" matches Book1.XLS.
#pragma once

#include <QString>
#include <vector>

namespace tess {

class FilePattern {
  public:
    explicit FilePattern(const QString& pattern);

    // True when the bare file name, without its folder, matches.
    bool matches(const QString& name) const;

  private:
    // The pattern after the classic translation: a "*" before a "." may not
    // run past the name's last dot, a "?" may match nothing at a dot or at the
    // end, and a "." before a wildcard or at the end may match the end.
    enum class Kind { Literal, Star, DosStar, DosQm, DosDot };
    struct Token {
        Kind kind;
        char32_t ch;  // case-folded, for Literal
    };
    std::vector<Token> tokens_;
    bool never_ = false;  // patterns naming a sub-folder match nothing
};

}  // namespace tess
