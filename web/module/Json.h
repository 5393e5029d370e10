// SPDX-License-Identifier: Apache-2.0
// A JSON object written as text, key by key: all the module hands its page,
// which parses it again. Strings are UTF-8 and escaped as JSON needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tess::web {

class JsonObject {
  public:
    JsonObject& text(const std::string& key, const std::string& value);
    JsonObject& number(const std::string& key, std::int64_t value);
    JsonObject& boolean(const std::string& key, bool value);
    JsonObject& null(const std::string& key);
    // value is JSON already: an object or an array this writer made.
    JsonObject& raw(const std::string& key, const std::string& value);
    JsonObject& number(const std::string& key, const std::optional<std::int64_t>& value);
    // Empty text stands for no value (null), as the command line writes it.
    JsonObject& textOrNull(const std::string& key, const std::string& value);

    std::string str() const { return body_ + '}'; }

  private:
    JsonObject& field(const std::string& key, const std::string& json);
    std::string body_ = "{";
};

// A JSON array of values that are JSON already.
class JsonArray {
  public:
    JsonArray& add(const std::string& json);
    std::string str() const { return body_ + ']'; }

  private:
    std::string body_ = "[";
};

std::string jsonString(const std::string& text);

}  // namespace tess::web
