// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/ByteReader.h"

#include <string>

namespace engine {

void ByteReader::pastEnd(std::size_t at, std::size_t count, std::string_view what) const {
    std::string reason = what.empty()
                             ? "the data ends inside a " + std::to_string(count) + "-byte field"
                             : "the data ends inside its " + std::string(what);
    // An offset past the end is reported where the data ends: that is where
    // the damage shows, and it stays within the file.
    const std::size_t inside = at <= data_.size() ? at : data_.size();
    throw EngineError(kind_, reason, std::string(where_), base_ + inside);
}

}  // namespace engine
