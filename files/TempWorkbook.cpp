// SPDX-License-Identifier: Apache-2.0
#include "files/TempWorkbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>

#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "kernel/NativeName.h"

namespace tess {
namespace {

// A small mixing generator: each draw folds the clock into the state, so
// digits drawn within one clock tick still differ, and two programs started
// at the same moment still part ways through their random initial states.
class DigitSource {
  public:
    int nextDigit() {
        std::lock_guard lock(mutex_);
        const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
        std::uint64_t clockBits = 0;
        static_assert(sizeof clockBits == sizeof seconds);
        std::memcpy(&clockBits, &seconds, sizeof seconds);
        state_ ^= clockBits;
        const double unit = static_cast<double>(next() >> 11) * 0x1.0p-53;  // [0, 1)
        return static_cast<int>(unit * 9.0) + 1;
    }

  private:
    // splitmix64
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::mutex mutex_;
    std::uint64_t state_ = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
};

DigitSource& digits() {
    static DigitSource source;
    return source;
}

}  // namespace

QString fileExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString drawTempWorkbookName(const QString& folder, const QString& extension) {
    QString name = QStringLiteral("tavrin");
    for (int i = 0; i < 8; ++i) {
        name += QString::number(digits().nextDigit());
    }
    QString path = joinPath(folder, name);
    if (!extension.isEmpty()) {
        path += u'.' + extension;
    }
    return path;
}

bool claimTempWorkbook(const QString& path) {
    const QByteArray native = nativeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        // Recorded once it is ours, so a later run never removes a file
        // another program made under the same name.
        recordTempWorkbook(path);
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    throw Failure(errors::Kind::WriteFailed,
                  QStringLiteral("Cannot create the temporary workbook %1: %2")
                      .arg(path, qt_error_string(errno)));
}

QString createTempWorkbook(const QString& extension) {
    const QString folder = QDir::tempPath();
    for (;;) {
        const QString path = drawTempWorkbookName(folder, extension);
        if (claimTempWorkbook(path)) {
            return path;
        }
    }
}

}  // namespace tess
