// SPDX-License-Identifier: Apache-2.0
// Writing to the terminal: whole texts at once, and the progress line.
#pragma once

#include <QString>
#include <cstdio>

namespace tess::cli {

// Writes text in the locale's encoding and flushes, so lines from several
// threads and streams never interleave within a line.
void write(std::FILE* stream, const QString& text);

// "tessaline-cli: TEXT" on standard error, TEXT escaped (see printableText).
void note(const QString& text);

// The progress line on standard error, redrawn in place; shown only when
// wanted and standard error is a terminal.
class ProgressLine {
  public:
    explicit ProgressLine(bool wanted);
    void operator()(std::size_t done, std::size_t total);
    // Blanks the line, before other text or at the end.
    void clear();

  private:
    bool shown_;
    std::size_t tick_ = 0;
};

}  // namespace tess::cli
