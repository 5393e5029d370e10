// SPDX-License-Identifier: Apache-2.0
// The trim report as one line of JSON, for scripts and the fidelity checker.
#pragma once

#include <string>

#include "enginetrim/TrimDriver.h"

namespace enginetrim {

std::string jsonString(const std::string& text);
std::string toJson(const TrimReport& report);

}  // namespace enginetrim
