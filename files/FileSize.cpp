// SPDX-License-Identifier: Apache-2.0
#include "files/FileSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <cmath>

#include "kernel/NativeName.h"

namespace tess {
namespace {

constexpr double kKiB = 1024.0;
constexpr double kMiB = kKiB * 1024.0;
constexpr double kGiB = kMiB * 1024.0;

// Halfway values round away from zero (1.5 KB shows as 2 KB, 1.125 MB as
// 1.13 MB), as people round by hand; sizes are never negative here.
double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A whole number, digits grouped: "1,024".
QString wholeNumber(double value) {
    return QLocale().toString(roundHalfAway(value, 0), 'f', 0);
}

// Up to two decimals, trailing zeros dropped, the decimal separator always
// written: "1.5", "1.26", "2." — the separator marks a value that may carry
// a fraction, which the short units never do.
QString twoDecimals(double value) {
    const QLocale locale;
    QString text = locale.toString(roundHalfAway(value, 2), 'f', 2);
    while (text.endsWith(locale.zeroDigit())) {
        text.chop(1);
    }
    return text;
}

}  // namespace

std::int64_t ReadFileSize(const QString& path) {
    // Only regular files that can be read have a size worth showing; opening
    // anything else (a named pipe would wait for a writer that may never
    // come) is not even tried. The name is bytes (see NativeName.h).
    const QByteArray native = nativeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return 0;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return file ? static_cast<std::int64_t>(st.st_size) : 0;
}

QString FormatSize(std::int64_t size) {
    const auto s = static_cast<double>(size);
    if (s <= 1.0) {
        return {};
    }
    if (s < kKiB) {
        return wholeNumber(s) + QStringLiteral(" Bytes");
    }
    if (s < kMiB) {
        return wholeNumber(s / kKiB) + QStringLiteral(" KB");
    }
    if (s < kGiB) {
        return twoDecimals(s / kMiB) + QStringLiteral(" MB");
    }
    return twoDecimals(s / kGiB) + QStringLiteral(" GB");
}

}  // namespace tess
