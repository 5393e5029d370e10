// SPDX-License-Identifier: Apache-2.0
// The built-in names that hold plain addresses for the application's own
// use: the print area, the autofilter's range and the advanced filter's
// criteria and extract ranges. A spreadsheet application shrinks them when it
// deletes rows or columns, so every format clips them with the trim. Other
// built-in names (print titles among them) stay as stored.
#pragma once

#include <string_view>

namespace engine {

// A name the binary formats flag as built in: stored without the "_xlnm."
// prefix, though either spelling is taken. Letter case is not significant.
bool isClippedBuiltInName(std::string_view name);

// A defined name as the XML formats write it: built in only with its
// "_xlnm." prefix (without it, a name is the user's own).
bool isClippedDefinedName(std::string_view name);

}  // namespace engine
