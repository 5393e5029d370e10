// SPDX-License-Identifier: Apache-2.0
// The exception the program's own routines throw: its text is the description
// the common error report shows to the user.
#pragma once

#include <QString>
#include <stdexcept>

namespace tess {

class Failure : public std::runtime_error {
  public:
    explicit Failure(const QString& description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

}  // namespace tess
