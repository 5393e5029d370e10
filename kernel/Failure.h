// SPDX-License-Identifier: Apache-2.0
// The program's one error value (errors::Error) as the program's own routines
// throw it: its text is the description the common error report shows to the
// user, and its kind the one JSON reports.
#pragma once

#include <QString>

#include "errors/Error.h"
#include "kernel/NativeName.h"

namespace tess {

class Failure : public errors::Error {
  public:
    // Kept as bytes the way file names are, so that a name in the text that
    // is not UTF-8 comes back as it went in.
    Failure(errors::Kind kind, const QString& description)
        : errors::Error(nativePath(description), kind, errors::Action::Other, {},
                        nativePath(description), {}) {}
    QString description() const { return nameFromNative(what()); }
};

}  // namespace tess
