// SPDX-License-Identifier: Apache-2.0
// The exception the program's own routines throw: its text is the description
// the common error report shows to the user.
#pragma once

#include <QString>
#include <stdexcept>

#include "kernel/NativeName.h"

namespace tess {

class Failure : public std::runtime_error {
  public:
    // Kept as bytes the way file names are, so that a name in the text that
    // is not UTF-8 comes back as it went in.
    explicit Failure(const QString& description) : std::runtime_error(nativePath(description)) {}
    QString description() const { return nameFromNative(what()); }
};

}  // namespace tess
