// SPDX-License-Identifier: Apache-2.0
// Why the engine cannot read or write a workbook, without the file's name:
// the kind of failure, where in the file it lies when known, and a reason a
// user can act on. The workbook wraps it into a sentence naming the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "automation/Error.h"
#include "errors/Error.h"

namespace engine {

// One set of kinds from the engine to the front ends' reports.
using ErrorKind = automation::ErrorKind;

// The program's one error value (errors::Error), worded for the engine's
// layers: no file yet, and what() is the reason with its place.
class EngineError : public errors::Error {
  public:
    // what(): the reason, followed by " (in WHERE at byte N)" for the parts
    // of the location that are known.
    EngineError(ErrorKind kind, const std::string& reason, std::string where = {},
                std::optional<std::uint64_t> offset = {});
    // The same failure seen from a layer above: `context` ("worksheet "Data"
    // is damaged: ") goes before the description; kind and place stay, the
    // part `where` filling in when the inner error did not know its own.
    EngineError(const EngineError& inner, const std::string& context,
                const std::string& where = {});

    const std::string& where() const { return place().part; }
    std::optional<std::uint64_t> offset() const { return place().offset; }

  private:
    std::string context_;
};

}  // namespace engine
