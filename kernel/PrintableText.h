// SPDX-License-Identifier: Apache-2.0
// Text that may carry names from files or folders, made safe for a terminal
// or a message box: control characters and bidirectional overrides are
// written as \xNN or \uNNNN, and so are the bytes of a file name that are
// not UTF-8 (see NativeName.h), as \xNN; a text past maxLength keeps its
// start and its end around " ... ".
#pragma once

#include <QString>

namespace tess {

inline constexpr qsizetype kMaxMessageLength = 1000;

QString printableText(const QString& text, qsizetype maxLength = kMaxMessageLength);

}  // namespace tess
