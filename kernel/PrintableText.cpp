// SPDX-License-Identifier: Apache-2.0
#include "kernel/PrintableText.h"

namespace tess {
namespace {

bool mustEscape(char16_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || (ch >= 0x202A && ch <= 0x202E) ||
           (ch >= 0x2066 && ch <= 0x2069);
}

}  // namespace

QString printableText(const QString& text, qsizetype maxLength) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (!mustEscape(code)) {
            out += ch;
        } else {
            const int width = code < 0x80 ? 2 : 4;
            out += (code < 0x80 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                   QString::number(code, 16).toUpper().rightJustified(width, u'0');
        }
    }
    if (out.size() <= maxLength || maxLength < 16) {
        return out;
    }
    const QString gap = QStringLiteral(" ... ");
    const qsizetype keep = maxLength - gap.size();
    qsizetype head = keep * 2 / 3;
    if (out[head].isLowSurrogate()) {
        --head;
    }
    qsizetype tail = out.size() - (keep - head);
    if (out[tail].isLowSurrogate()) {
        ++tail;
    }
    return out.left(head) + gap + out.mid(tail);
}

}  // namespace tess
