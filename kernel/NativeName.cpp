// SPDX-License-Identifier: Apache-2.0
#include "kernel/NativeName.h"

#include <QUtf8StringView>
#include <algorithm>

namespace tess {
namespace {

constexpr char16_t kStrayBase = 0xDC00;  // byte 0x80 .. 0xFF -> U+DC80 .. U+DCFF

// The code point of the well-formed UTF-8 sequence at bytes[at] and its
// length, or length 0 when the bytes there are not one: truncated,
// overlong, a surrogate, or past U+10FFFF.
struct Sequence {
    char32_t code = 0;
    int length = 0;
};

Sequence sequenceAt(QByteArrayView bytes, qsizetype at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() - at < length) {
        return {};
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0u) != 0x80u) {
            return {};
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

// One code point, never a surrogate (the caller has paired or replaced
// them), in Qt's own encoder.
void appendUtf8(QByteArray& out, char32_t code) {
    out += QString::fromUcs4(&code, 1).toUtf8();
}

}  // namespace

QString nameFromNative(QByteArrayView bytes) {
    // Nearly every name is valid UTF-8: Qt's own conversion reads it fastest,
    // but it would drop a leading byte order mark, which is part of a name.
    if (QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8() &&
        !bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes);
    }
    QString out;
    out.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            out += QChar(byte);
            ++at;
            continue;
        }
        const Sequence s = sequenceAt(bytes, at);
        if (s.length == 0) {
            // One byte at a time, so that what follows a stray byte is
            // read as the text it may well be.
            out += QChar(static_cast<char16_t>(kStrayBase + byte));
            ++at;
            continue;
        }
        if (s.code >= 0x10000) {
            out += QChar(QChar::highSurrogate(s.code));
            out += QChar(QChar::lowSurrogate(s.code));
        } else {
            out += QChar(static_cast<char16_t>(s.code));
        }
        at += s.length;
    }
    return out;
}

bool isStrayByte(const QString& name, qsizetype at) {
    const char16_t unit = name[at].unicode();
    return unit >= kStrayBase + 0x80 && unit <= kStrayBase + 0xFF &&
           (at == 0 || !name[at - 1].isHighSurrogate());
}

unsigned char strayByte(const QString& name, qsizetype at) {
    return static_cast<unsigned char>(name[at].unicode() - kStrayBase);
}

QByteArray nativeName(const QString& name) {
    const auto stray = [](QChar unit) {
        return unit.unicode() >= kStrayBase + 0x80 && unit.unicode() <= kStrayBase + 0xFF;
    };
    if (std::none_of(name.cbegin(), name.cend(), stray)) {
        return name.toUtf8();
    }
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const QChar unit = name[at];
        if (unit.isHighSurrogate() && at + 1 < name.size() && name[at + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name[at + 1]));
            ++at;
        } else if (isStrayByte(name, at)) {
            out += static_cast<char>(strayByte(name, at));
        } else if (unit.isSurrogate()) {
            appendUtf8(out, 0xFFFD);  // no name read from the system holds one
        } else {
            appendUtf8(out, unit.unicode());
        }
    }
    return out;
}

std::string nativePath(const QString& name) {
    return nativeName(name).toStdString();
}

QString withStrayBytesWrittenOut(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (isStrayByte(name, at)) {
            out += QStringLiteral("\\x") +
                   QString::number(strayByte(name, at), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += name[at];
        }
    }
    return out;
}

}  // namespace tess
