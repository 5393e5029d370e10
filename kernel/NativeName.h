// SPDX-License-Identifier: Apache-2.0
// File names as the system keeps them: bytes, most often UTF-8 but not
// always (a Latin-1 "caf\xE9.xlsx" from an old share). Qt's own conversions
// turn such bytes into U+FFFD, after which the file can be neither opened
// nor told apart from its neighbours. Here every byte that is not part of
// valid UTF-8 is carried in the QString as a lone low surrogate U+DC80 ..
// U+DCFF (as Python's "surrogateescape" does), so that any name read from
// the system goes back to it byte for byte. Valid UTF-8 reads exactly as
// QString::fromUtf8 reads it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>

namespace tess {

// The name the bytes spell, with stray bytes kept as described above.
QString nameFromNative(QByteArrayView bytes);

// The bytes of a name made by nameFromNative (or of any valid text).
QByteArray nativeName(const QString& name);
std::string nativePath(const QString& name);

// True when name[at] stands for a byte that was not UTF-8.
bool isStrayByte(const QString& name, qsizetype at);
// That byte.
unsigned char strayByte(const QString& name, qsizetype at);

// The name with each stray byte written as \xNN, for reports that must
// stay valid text (JSON) yet let a reader find the file again.
QString withStrayBytesWrittenOut(const QString& name);

}  // namespace tess
