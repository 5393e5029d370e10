// A failure of the engine, with what kind of failure it is and where it was found.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

enum class ErrorKind {
    NotAWorkbook,       // not a zip / compound file / workbook at all
    DamagedPackage,     // the container (zip, compound file) is damaged or truncated
    DamagedPart,        // a part / stream / record inside is damaged
    PasswordProtected,  // encrypted (OOXML in a compound file, FILEPASS in .xls, ...)
    UnsupportedFormat,  // a format or version the engine does not handle
    LimitExceeded,      // a bound on size, count, nesting was passed (bombs)
    WriteFailed,        // writing the output failed (disk full, permission, ...)
    NotAllowed,         // an operation refused by the engine's rules (deleting content, ...)
};

// A failure with a kind, the part/stream/record where known, the byte offset where known,
// and a reason phrase (lower case, no file name: "records run past the end of the stream").
// The user's sentence ("Cannot open /x/a.xls: ...") is composed once, at the edge, from what().
class EngineError : public std::runtime_error {
  public:
    EngineError(ErrorKind kind, std::string reason, std::string where = {},
                std::optional<std::uint64_t> offset = {})
        : std::runtime_error(describe(reason, where, offset)),
          kind_(kind),
          where_(std::move(where)),
          offset_(offset) {}
    ErrorKind kind() const { return kind_; }
    const std::string& where() const { return where_; }
    std::optional<std::uint64_t> offset() const { return offset_; }

  private:
    static std::string describe(const std::string& reason, const std::string& where,
                                std::optional<std::uint64_t> offset) {
        std::string text = reason;
        if (!where.empty() || offset) {
            text += " (";
            if (!where.empty()) {
                text += "in " + where;
            }
            if (offset) {
                text += (where.empty() ? "at byte " : " at byte ") + std::to_string(*offset);
            }
            text += ")";
        }
        return text;
    }
    ErrorKind kind_;
    std::string where_;
    std::optional<std::uint64_t> offset_;
};

}  // namespace engine
