// SPDX-License-Identifier: Apache-2.0
// The one error value of the whole program, below everything else: what kind
// of failure it is, what was being done and to which file, where in the file
// the fault lies when that is known, and the reason. The checked save, the
// program's own file handling and the engine all throw it (or a class that
// only adds how it is worded), so a kind survives every layer it crosses and
// no front end has to take a sentence apart.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace errors {

// The same cause is the same kind whichever format or layer meets it.
enum class Kind {
    NotAWorkbook,       // not a zip package, compound file or workbook at all
    CannotRead,         // the file cannot be read (permissions, a folder, a pipe)
    DamagedPackage,     // the container (zip package, compound file) is damaged
    DamagedPart,        // a part, stream or record inside is damaged
    PasswordProtected,  // encrypted: cannot be rewritten without the password
    UnsupportedFormat,  // a format or version the engine does not handle
    LimitExceeded,      // a bound on size, count or nesting was passed (bombs)
    WriteFailed,        // writing the output failed (disk full, permissions)
    NotAllowed,         // a request the rules refuse (no such cell, a deletion too large)
};

// What was being done with the file.
enum class Action {
    Other,    // a call on the object model, or the program's own work
    Opening,  // opening `file`
    Saving,   // saving as `file`
};

// Where in a file a fault lies, as far as it is known.
struct Place {
    std::string part;  // part name, stream path or record
    std::optional<std::uint64_t> offset;
};

class Error : public std::runtime_error {
  public:
    // A refused request: what() is `description`.
    explicit Error(const std::string& description);
    // A file that cannot be opened or saved: what() is "Cannot open FILE:
    // REASON" or "Cannot save FILE: REASON".
    Error(Kind kind, Action action, std::string file, std::string reason, Place place = {});

    Kind kind() const { return kind_; }
    Action action() const { return action_; }
    const std::string& file() const { return file_; }
    // The description without the file: "No space left on device".
    const std::string& reason() const { return reason_; }
    const Place& place() const { return place_; }

  protected:
    // For a class that words what() its own way and keeps the rest.
    Error(const std::string& what, Kind kind, Action action, std::string file, std::string reason,
          Place place);

  private:
    Kind kind_;
    Action action_;
    std::string file_, reason_;
    Place place_;
};

// A stable lower-case name for machines: "damaged_part".
const char* kindCode(Kind kind);

}  // namespace errors
