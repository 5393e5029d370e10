// SPDX-License-Identifier: Apache-2.0
#include "cli/Console.h"

#include <unistd.h>

#include "cli/Recompression.h"
#include "cli/Report.h"
#include "kernel/PrintableText.h"

namespace tess::cli {

// Converts to the locale's 8-bit encoding, writes it with a single fwrite and flushes at once, so
// none of it waits in the stdio buffer behind later writes to another stream.
void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void note(const QString& text) {
    write(stderr, QStringLiteral("tessaline-cli: ") + printableText(text) + u'\n');
}

// Decided once, at construction: when progress is not wanted or standard error is redirected,
// every later call does nothing.
ProgressLine::ProgressLine(bool wanted) : shown_(wanted && ::isatty(STDERR_FILENO)) {}

// The leading carriage return puts the cursor at the line's start, so each call draws over the
// previous one; tick_ grows by one on each drawn call.
void ProgressLine::operator()(std::size_t done, std::size_t total) {
    if (shown_) {
        write(stderr, u'\r' + progressLine(done, total, 60) +
                          recompressingText(recompressProgress().done, recompressProgress().total,
                                            tick_++));
    }
}

// Eighty spaces between two carriage returns overwrite the old line and leave the cursor at its
// start for the next text.
void ProgressLine::clear() {
    if (shown_) {
        write(stderr, u'\r' + QString(80, u' ') + u'\r');
    }
}

}  // namespace tess::cli
