// SPDX-License-Identifier: Apache-2.0
// The table of tessaline-cli written row by row, as outcomes come.
#pragma once

#include <QString>

#include "cli/ReduceWorkbook.h"

namespace tess::cli {

// The columns of tableText, but each row printed when its workbook is done:
// the width of names yet to come is not known, so the name column has a
// fixed width and a longer name pushes its row's numbers to the right.
class StreamedTable {
  public:
    QString header() const;
    // Also counts the outcome towards the total.
    QString row(const Outcome& outcome);
    QString total() const;

  private:
    std::int64_t before_ = 0, after_ = 0;
    std::size_t reduced_ = 0, all_ = 0, kept_ = 0;
};

}  // namespace tess::cli
