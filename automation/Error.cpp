// SPDX-License-Identifier: Apache-2.0
#include "automation/Error.h"

namespace automation {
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
      kind_(ErrorKind::NotAllowed),
      action_(Action::Other),
      reason_(description) {}

Error::Error(ErrorKind kind, Action action, std::string file, std::string reason, Place place)
    : std::runtime_error(sentence(action, file, reason)),
      kind_(kind),
      action_(action),
      file_(std::move(file)),
      reason_(std::move(reason)),
      place_(std::move(place)) {}

const char* kindCode(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::NotAWorkbook:
            return "not_a_workbook";
        case ErrorKind::CannotRead:
            return "cannot_read";
        case ErrorKind::DamagedPackage:
            return "damaged_package";
        case ErrorKind::DamagedPart:
            return "damaged_part";
        case ErrorKind::PasswordProtected:
            return "password_protected";
        case ErrorKind::UnsupportedFormat:
            return "unsupported_format";
        case ErrorKind::LimitExceeded:
            return "limit_exceeded";
        case ErrorKind::WriteFailed:
            return "write_failed";
        case ErrorKind::NotAllowed:
            return "not_allowed";
    }
    return "unknown";
}

}  // namespace automation
