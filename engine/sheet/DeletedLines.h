// SPDX-License-Identifier: Apache-2.0
// The rows (or columns) deleted from a worksheet, kept as sorted runs of
// original numbers. Deleting the same current row over and over (as trimming
// does) extends the last run, so each deletion costs constant time; a
// deletion before the last run costs time in the number of runs after it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class DeletedLines {
  public:
    // The original number of the line now numbered `current`.
    std::int64_t toOriginal(std::int64_t current) const;
    // The current number of a line that was not deleted.
    std::int64_t toCurrent(std::int64_t original) const;
    bool isDeleted(std::int64_t original) const;
    // Deletes the line with this original number (not yet deleted).
    void remove(std::int64_t original);
    // Deletes the `count` lines now numbered `current` onwards, as deleting
    // line `current` that often would, in time of the runs it touches.
    void removeCurrent(std::int64_t current, std::int64_t count);
    // The surviving part of the original span [first, last], renumbered; empty
    // when every line of it was deleted.
    std::optional<std::pair<std::int64_t, std::int64_t>> map(std::int64_t first,
                                                             std::int64_t last) const;
    // The current number of the last surviving line at or before `original`
    // (0 when none): where a single position inside a deleted span lands.
    std::int64_t clamp(std::int64_t original) const;
    bool empty() const { return runs_.empty(); }
    std::int64_t count() const { return total_; }

  private:
    struct Run {
        std::int64_t first, last;
        std::int64_t deletedBefore;  // lines deleted in the runs before this one
    };
    // Index of the first run starting after `original`.
    std::size_t runAfter(std::int64_t original) const;
    // Deletes `count` lines from `original` on, none deleted yet and all
    // before the next run.
    void removeSpan(std::int64_t original, std::int64_t count);

    std::vector<Run> runs_;
    std::int64_t total_ = 0;
};

}  // namespace engine
