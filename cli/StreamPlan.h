// SPDX-License-Identifier: Apache-2.0
// Where each reduced copy goes when the workbooks arrive one at a time.
#pragma once

#include <QString>
#include <cstdint>
#include <unordered_set>

#include "cli/WorkbookPlan.h"

namespace tess::cli {

// planOutputs for a list read as it comes: the same refusals, judged against
// the workbooks seen so far. Names are not kept, only a 128-bit digest of
// each input's and output's identity, so a million workbooks cost tens of
// megabytes rather than the list's size in strings. Since a later name is
// not known yet, an output that a later workbook names is caught when that
// workbook arrives: it is refused, as this run writes it.
class OutputPlanner {
  public:
    explicit OutputPlanner(QString outputFolder) : outputFolder_(std::move(outputFolder)) {}

    PlannedWorkbook plan(const QString& input);

  private:
    struct Digest {
        std::uint64_t high = 0, low = 0;
        bool operator==(const Digest&) const = default;
    };
    struct DigestHash {
        std::size_t operator()(const Digest& d) const { return static_cast<std::size_t>(d.low); }
    };
    static Digest digest(const QString& path);

    QString outputFolder_;
    std::unordered_set<Digest, DigestHash> inputs_, outputs_;
};

}  // namespace tess::cli
