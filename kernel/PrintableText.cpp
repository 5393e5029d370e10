// SPDX-License-Identifier: Apache-2.0
#include "kernel/PrintableText.h"

#include "kernel/NativeName.h"

namespace tess {
namespace {

// Covers C0 controls, DEL and C1 controls, the bidirectional embeddings and overrides U+202A to
// U+202E, and the isolates U+2066 to U+2069.
bool mustEscape(char16_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || (ch >= 0x202A && ch <= 0x202E) ||
           (ch >= 0x2066 && ch <= 0x2069);
}

}  // namespace

QString printableText(const QString& text, qsizetype maxLength) {
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar ch = text[at];
        const char16_t code = ch.unicode();
        // Stray units lie outside every mustEscape range, so without this test they would be
        // copied raw.
        if (isStrayByte(text, at)) {
            // A byte of a file name that is not UTF-8, written so that the
            // name can be matched back to the file.
            out += QStringLiteral("\\x") +
                   QString::number(strayByte(text, at), 16).toUpper().rightJustified(2, u'0');
        } else if (!mustEscape(code)) {
            out += ch;
        } else {
            const int width = code < 0x80 ? 2 : 4;
            out += (code < 0x80 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                   QString::number(code, 16).toUpper().rightJustified(width, u'0');
        }
    }
    // Any maxLength below 16 turns shortening off.
    if (out.size() <= maxLength || maxLength < 16) {
        return out;
    }
    const QString gap = QStringLiteral(" ... ");
    const qsizetype keep = maxLength - gap.size();
    // With maxLength 1000, keep is 995, head 663 and the tail 332 units, which gives 1000 in all,
    // or 999 after a surrogate adjustment.
    qsizetype head = keep * 2 / 3;
    // Cutting here would strand a high surrogate, so the whole pair is dropped instead.
    if (out[head].isLowSurrogate()) {
        --head;
    }
    qsizetype tail = out.size() - (keep - head);
    // Skips a low surrogate so that the tail does not begin with half a pair.
    if (out[tail].isLowSurrogate()) {
        ++tail;
    }
    return out.left(head) + gap + out.mid(tail);
}

}  // namespace tess
