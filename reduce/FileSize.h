// Measuring a file's size and rendering a size as the results list shows it.
#pragma once

#include <QString>
#include <cstdint>

namespace tess {

// The file's length in bytes, 0 when it cannot be opened for reading.
std::int64_t ReadFileSize(const QString& path);

}  // namespace tess
