// SPDX-License-Identifier: Apache-2.0
// Lets failed assertions show Qt strings as text instead of bytes.
#pragma once

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
