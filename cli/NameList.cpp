// SPDX-License-Identifier: Apache-2.0
#include "cli/NameList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/Failure.h"
#include "kernel/NativeName.h"

namespace tess::cli {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Far beyond any path the system opens (4096 bytes), yet small enough that
// a file that is not a list of names (a workbook given by mistake) is told
// at once rather than read whole into memory.
constexpr qsizetype kLongestName = 64 * 1024;

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

NameList::NameList(const QString& list, bool nulSeparated)
    : list_(list), separator_(nulSeparated ? '\0' : '\n'), buffer_(kChunk) {
    if (list == QStringLiteral("-")) {
        fd_ = STDIN_FILENO;
        return;
    }
    fd_ = ::open(nativeName(list).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        throw Failure(errors::Kind::CannotRead,
                      QStringLiteral("Cannot read the list %1: %2").arg(list, reason(errno)));
    }
}

NameList::~NameList() {
    if (fd_ > STDIN_FILENO) {
        ::close(fd_);
    }
}

QString NameList::displayName() const {
    return list_ == QStringLiteral("-") ? QStringLiteral("standard input") : list_;
}

bool NameList::refill() {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR) {
            throw Failure(errors::Kind::CannotRead,
                          QStringLiteral("Cannot read the list %1 after %2 names: %3")
                              .arg(displayName())
                              .arg(number_)
                              .arg(reason(errno)));
        }
    }
}

QString NameList::take() {
    ++number_;
    QString name = nameFromNative(name_);
    name_.clear();
    return name;
}

std::optional<QString> NameList::next() {
    for (;;) {
        if (begin_ == end_ && (atEnd_ || !refill())) {
            if (name_.isEmpty()) {
                return std::nullopt;
            }
            return take();
        }
        const char* from = buffer_.data() + begin_;
        const auto* stop = static_cast<const char*>(std::memchr(from, separator_, end_ - begin_));
        const std::size_t length = stop ? static_cast<std::size_t>(stop - from) : end_ - begin_;
        // A newline-separated list cannot carry a NUL byte inside a name:
        // it is a list from find -print0 read without -0.
        if (separator_ != '\0' && std::memchr(from, '\0', length)) {
            throw Failure(errors::Kind::NotAllowed,
                          QStringLiteral("The list %1 holds a NUL byte in name %2: a list "
                                         "with names ending in NUL bytes is read with -0")
                              .arg(displayName())
                              .arg(number_ + 1));
        }
        name_.append(from, static_cast<qsizetype>(length));
        begin_ += length + (stop ? 1 : 0);
        // A list written on Windows ends its lines in CR LF; the CR is part
        // of the line end, not of the name.
        if (stop && separator_ == '\n' && name_.endsWith('\r')) {
            name_.chop(1);
        }
        if (name_.size() > kLongestName) {
            throw Failure(errors::Kind::LimitExceeded,
                          QStringLiteral("The list %1 holds a name of more than %2 bytes at "
                                         "name %3: is it a list of file names?")
                              .arg(displayName())
                              .arg(kLongestName)
                              .arg(number_ + 1));
        }
        if (stop && !name_.isEmpty()) {
            return take();
        }
    }
}

}  // namespace tess::cli
