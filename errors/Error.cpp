// SPDX-License-Identifier: Apache-2.0
#include "errors/Error.h"

namespace errors {
namespace {

std::string sentence(Action action, const std::string& file, const std::string& reason) {
    switch (action) {
        case Action::Opening:
            return "Cannot open " + file + ": " + reason;
        case Action::Saving:
            return "Cannot save " + file + ": " + reason;
        case Action::Other:
            break;
    }
    return reason;
}

}  // namespace

Error::Error(const std::string& description)
    : std::runtime_error(description),
      kind_(Kind::NotAllowed),
      action_(Action::Other),
      reason_(description) {}

Error::Error(Kind kind, Action action, std::string file, std::string reason, Place place)
    : std::runtime_error(sentence(action, file, reason)),
      kind_(kind),
      action_(action),
      file_(std::move(file)),
      reason_(std::move(reason)),
      place_(std::move(place)) {}

Error::Error(const std::string& what, Kind kind, Action action, std::string file,
             std::string reason, Place place)
    : std::runtime_error(what),
      kind_(kind),
      action_(action),
      file_(std::move(file)),
      reason_(std::move(reason)),
      place_(std::move(place)) {}

const char* kindCode(Kind kind) {
    switch (kind) {
        case Kind::NotAWorkbook:
            return "not_a_workbook";
        case Kind::CannotRead:
            return "cannot_read";
        case Kind::DamagedPackage:
            return "damaged_package";
        case Kind::DamagedPart:
            return "damaged_part";
        case Kind::PasswordProtected:
            return "password_protected";
        case Kind::UnsupportedFormat:
            return "unsupported_format";
        case Kind::LimitExceeded:
            return "limit_exceeded";
        case Kind::WriteFailed:
            return "write_failed";
        case Kind::NotAllowed:
            return "not_allowed";
    }
    return "unknown";
}

}  // namespace errors
