// The reason a package cannot be read or written, without the file's name;
// the workbook wraps it into a description naming the file.
#pragma once

#include <stdexcept>

namespace engine {

class Corrupt : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
