// SPDX-License-Identifier: Apache-2.0
#include "engine/core/EngineError.h"

#include "engine/core/PrintableText.h"

namespace engine {
namespace {

std::string located(const std::string& reason, const std::string& where,
                    std::optional<std::uint64_t> offset) {
    if (where.empty() && !offset) {
        return reason;
    }
    std::string text = reason + " (";
    if (!where.empty()) {
        text += "in " + where;
    }
    if (offset) {
        text += (where.empty() ? "at byte " : " at byte ") + std::to_string(*offset);
    }
    return text + ")";
}

// Names in a reason come from the file: escaped and shortened here, once,
// so no caller can pass them on raw.
std::string describe(const std::string& context, const std::string& reason,
                     const std::string& where, std::optional<std::uint64_t> offset) {
    return printableText(context + located(reason, where, offset));
}

}  // namespace

EngineError::EngineError(ErrorKind kind, const std::string& reason, std::string where,
                         std::optional<std::uint64_t> offset)
    : errors::Error(describe({}, reason, where, offset), kind, errors::Action::Other, {}, reason,
                    {where, offset}) {}

EngineError::EngineError(const EngineError& inner, const std::string& context,
                         const std::string& where)
    : errors::Error(describe(context + inner.context_, inner.reason(),
                             inner.where().empty() ? where : inner.where(), inner.offset()),
                    inner.kind(), errors::Action::Other, {}, inner.reason(),
                    {inner.where().empty() ? where : inner.where(), inner.offset()}),
      context_(context + inner.context_) {}

}  // namespace engine
