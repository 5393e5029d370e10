// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/DeletedLines.h"

#include <algorithm>

namespace engine {

std::size_t DeletedLines::runAfter(std::int64_t original) const {
    auto it =
        std::upper_bound(runs_.begin(), runs_.end(), original,
                         [](std::int64_t value, const Run& run) { return value < run.first; });
    return static_cast<std::size_t>(it - runs_.begin());
}

std::int64_t DeletedLines::toOriginal(std::int64_t current) const {
    // At or past the last run, as every line a trim deletes is: no search.
    if (runs_.empty() || current >= runs_.back().first - runs_.back().deletedBefore) {
        return current + total_;
    }
    // A run's first line would carry current number first - deletedBefore;
    // that key grows strictly from run to run.
    auto it = std::upper_bound(
        runs_.begin(), runs_.end(), current,
        [](std::int64_t value, const Run& run) { return value < run.first - run.deletedBefore; });
    if (it == runs_.end()) {
        return current + total_;
    }
    return current + it->deletedBefore;
}

bool DeletedLines::isDeleted(std::int64_t original) const {
    const std::size_t i = runAfter(original);
    return i > 0 && original <= runs_[i - 1].last;
}

std::int64_t DeletedLines::toCurrent(std::int64_t original) const {
    const std::size_t i = runAfter(original);
    if (i == 0) {
        return original;
    }
    const Run& run = runs_[i - 1];
    const std::int64_t before =
        run.deletedBefore + (std::min(original - 1, run.last) - run.first + 1);
    return original - before;
}

std::int64_t DeletedLines::clamp(std::int64_t original) const {
    const std::size_t i = runAfter(original);
    if (i > 0 && original <= runs_[i - 1].last) {
        original = runs_[i - 1].first - 1;
    }
    return original < 1 ? 0 : toCurrent(original);
}

void DeletedLines::remove(std::int64_t original) {
    removeSpan(original, 1);
}

void DeletedLines::removeCurrent(std::int64_t current, std::int64_t count) {
    // At or past the last run, as every line a trim deletes is: no run lies
    // after them, so they go in one step without a search.
    if (runs_.empty() || current >= runs_.back().first - runs_.back().deletedBefore) {
        removeSpan(current + total_, count);
        return;
    }
    // The lines between two runs are consecutive originals: each stretch up
    // to the next run goes in one step.
    while (count > 0) {
        const std::int64_t original = toOriginal(current);
        const std::size_t next = runAfter(original);
        const std::int64_t room = next < runs_.size() ? runs_[next].first - original : count;
        const std::int64_t taken = std::min(count, room);
        removeSpan(original, taken);
        count -= taken;
    }
}

void DeletedLines::removeSpan(std::int64_t original, std::int64_t count) {
    // Just after the last run, as a trim deletes: it lengthens that run and
    // no run lies after it.
    if (!runs_.empty() && runs_.back().last + 1 == original) {
        runs_.back().last += count;
        total_ += count;
        return;
    }
    const std::int64_t last = original + count - 1;
    std::size_t i = runAfter(original);
    const bool joinsPrevious = i > 0 && runs_[i - 1].last + 1 == original;
    const bool joinsNext = i < runs_.size() && runs_[i].first == last + 1;
    if (joinsPrevious && joinsNext) {
        runs_[i - 1].last = runs_[i].last;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (joinsPrevious) {
        runs_[i - 1].last = last;
    } else if (joinsNext) {
        runs_[i].first = original;
        ++i;  // the runs after it have more lines before them
    } else {
        const std::int64_t before =
            i == 0 ? 0 : runs_[i - 1].deletedBefore + runs_[i - 1].last - runs_[i - 1].first + 1;
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), Run{original, last, before});
        ++i;
    }
    for (; i < runs_.size(); ++i) {
        runs_[i].deletedBefore += count;
    }
    total_ += count;
}

std::optional<std::pair<std::int64_t, std::int64_t>> DeletedLines::map(std::int64_t first,
                                                                       std::int64_t last) const {
    // First surviving line at or after `first`.
    std::size_t i = runAfter(first);
    if (i > 0 && first <= runs_[i - 1].last) {
        first = runs_[i - 1].last + 1;
    }
    // Last surviving line at or before `last`.
    i = runAfter(last);
    if (i > 0 && last <= runs_[i - 1].last) {
        last = runs_[i - 1].first - 1;
    }
    if (first > last) {
        return std::nullopt;
    }
    return std::make_pair(toCurrent(first), toCurrent(last));
}

}  // namespace engine
