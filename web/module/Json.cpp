// SPDX-License-Identifier: Apache-2.0
#include "web/module/Json.h"

#include <cstdio>

namespace tess::web {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += ch;  // UTF-8 passes as it is
                }
        }
    }
    return out + '"';
}

JsonObject& JsonObject::field(const std::string& key, const std::string& json) {
    // No comma is written while body_ holds at most one character; past that, each new field is
    // preceded by one. The key is escaped, and json goes in as given.
    if (body_.size() > 1) {
        body_ += ',';
    }
    body_ += jsonString(key) + ':' + json;
    return *this;
}

JsonObject& JsonObject::text(const std::string& key, const std::string& value) {
    return field(key, jsonString(value));
}

JsonObject& JsonObject::number(const std::string& key, std::int64_t value) {
    return field(key, std::to_string(value));
}

JsonObject& JsonObject::number(const std::string& key, const std::optional<std::int64_t>& value) {
    return value ? number(key, *value) : null(key);
}

JsonObject& JsonObject::boolean(const std::string& key, bool value) {
    return field(key, value ? "true" : "false");
}

JsonObject& JsonObject::null(const std::string& key) {
    return field(key, "null");
}

// value must already be valid JSON; nothing is escaped.
JsonObject& JsonObject::raw(const std::string& key, const std::string& value) {
    return field(key, value);
}

// An empty value is written as null, not as an empty string.
JsonObject& JsonObject::textOrNull(const std::string& key, const std::string& value) {
    return value.empty() ? null(key) : text(key, value);
}

JsonArray& JsonArray::add(const std::string& json) {
    if (body_.size() > 1) {
        body_ += ',';
    }
    body_ += json;
    return *this;
}

}  // namespace tess::web
