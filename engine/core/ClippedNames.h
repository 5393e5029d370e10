// The built-in names that hold plain addresses for the application's own
// use: the print area, the autofilter's range and the advanced filter's
// criteria and extract ranges. A spreadsheet application shrinks them when it
// deletes rows or columns, so every format clips them with the trim. Other
// built-in names (print titles among them) stay as stored.
#pragma once

#include <string_view>

namespace engine {

// `name` without the "_xlnm." prefix the XML formats write; letter case is
// not significant.
bool isClippedBuiltInName(std::string_view name);

}  // namespace engine
