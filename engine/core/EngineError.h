// Why the engine cannot read or write a workbook, without the file's name:
// the kind of failure, where in the file it lies when known, and a reason a
// user can act on. The workbook wraps it into a sentence naming the file.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

enum class ErrorKind {
    NotAWorkbook,       // not a zip package, compound file or workbook at all
    CannotRead,         // the file cannot be read (permissions, a folder, a pipe)
    DamagedPackage,     // the container (zip package, compound file) is damaged
    DamagedPart,        // a part, stream or record inside is damaged
    PasswordProtected,  // encrypted: cannot be rewritten without the password
    UnsupportedFormat,  // a format or version the engine does not handle
    LimitExceeded,      // a bound on size, count or nesting was passed (bombs)
    WriteFailed,        // writing the output failed (disk full, permissions)
    NotAllowed,         // a request the engine's rules refuse (reading a storage as a stream)
};

class EngineError : public std::runtime_error {
  public:
    // what(): the reason, followed by " (in WHERE at byte N)" for the parts
    // of the location that are known.
    EngineError(ErrorKind kind, const std::string& reason, std::string where = {},
                std::optional<std::uint64_t> offset = {});

    ErrorKind kind() const { return kind_; }
    const std::string& reason() const { return reason_; }
    const std::string& where() const { return where_; }
    std::optional<std::uint64_t> offset() const { return offset_; }

  private:
    ErrorKind kind_;
    std::string reason_, where_;
    std::optional<std::uint64_t> offset_;
};

// A short lower-case name of the kind, for reports and test names.
const char* kindName(ErrorKind kind);

}  // namespace engine
