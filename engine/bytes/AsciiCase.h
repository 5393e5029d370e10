// SPDX-License-Identifier: Apache-2.0
// Letter case of names the formats compare without it (part names, sheet
// names, built-in names). ASCII only, and never the locale's: a program
// started in another locale must match the same names.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string asciiLower(std::string_view text);

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace engine
