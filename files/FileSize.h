// SPDX-License-Identifier: Apache-2.0
// Measuring a file's size and rendering a size as the results list shows it.
#pragma once

#include <QString>
#include <cstdint>

namespace tess {

// The file's length in bytes, 0 when it cannot be opened for reading. Never
// fails and shows nothing: an unreadable file simply gets an empty size text.
std::int64_t ReadFileSize(const QString& path);

// "512 Bytes", "1,000 Bytes", "2 KB", "1.5 MB", "3. GB": powers of 1024, the
// user's digit grouping and decimal separator. Empty for 1 byte or less.
QString FormatSize(std::int64_t size);

}  // namespace tess
