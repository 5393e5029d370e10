// SPDX-License-Identifier: Apache-2.0
#include "cli/BatchRunner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace tess::cli {
namespace {

// The outcome of a workbook taken after cancel turned true: its work is never run, but it still
// takes its place in the reported order.
Outcome cancelled(const PlannedWorkbook& planned) {
    Outcome outcome;
    outcome.input = planned.input;
    outcome.output = planned.output;
    outcome.error = QStringLiteral("Cancelled before it began");
    outcome.kind = QStringLiteral("cancelled");
    return outcome;
}

// The state the workers and the reporting thread share.
class Stream {
  public:
    // Holds references only: the source, settings and cancel flag must outlive the stream and its
    // workers.
    Stream(WorkbookSource& source, const StreamSettings& settings, const std::atomic<bool>& cancel)
        : source_(source), settings_(settings), cancel_(cancel) {}

    void work();
    // Lets every worker stop at its next workbook.
    void abandon() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    void reportInOrder(std::size_t threads, const std::function<void(Outcome)>& report,
                       const ProgressFn& progress);

  private:
    // The next workbook with its number, once the window has room.
    std::optional<std::pair<std::size_t, PlannedWorkbook>> take();
    void finish(std::size_t number, Outcome outcome);

    WorkbookSource& source_;
    const StreamSettings& settings_;
    const std::atomic<bool>& cancel_;
    // One reader of the source at a time, so the order read is the order
    // numbered; held while waiting for room, so nobody reads ahead of it.
    std::mutex reading_;
    std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    std::deque<std::optional<Outcome>> pending_;  // outcomes from number first_ on
    std::size_t first_ = 0, taken_ = 0, stopped_ = 0;
    bool ended_ = false;
    std::exception_ptr failure_;
};

// Both the wait for room and the read happen under reading_, so numbers follow the source's order.
// source_.next() runs outside mutex_, so a slow read does not hold up finish() or the reporting
// thread. With window 2 and first_ 5, a worker that finds taken_ at 7 waits until number 5 is
// reported.
std::optional<std::pair<std::size_t, PlannedWorkbook>> Stream::take() {
    std::lock_guard reading(reading_);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_ || taken_ - first_ < settings_.window; });
        if (ended_) {
            return std::nullopt;
        }
    }
    std::optional<PlannedWorkbook> item = source_.next();
    std::lock_guard lock(mutex_);
    if (!item) {
        ended_ = true;
        changed_.notify_all();
        return std::nullopt;
    }
    // An empty slot at index taken_ - first_, filled by finish() once the work is done.
    pending_.emplace_back();
    return std::pair{taken_++, std::move(*item)};
}

void Stream::finish(std::size_t number, Outcome outcome) {
    std::lock_guard lock(mutex_);
    // number is never below first_: first_ only moves past filled slots, and this one is still
    // empty.
    pending_[number - first_] = std::move(outcome);
    changed_.notify_all();
}

void Stream::work() {
    try {
        while (auto taken = take()) {
            const PlannedWorkbook& planned = taken->second;
            // cancel is read once per workbook before its work; a workbook already being reduced
            // runs to its end.
            finish(taken->first, cancel_.load() ? cancelled(planned) : settings_.work(planned));
        }
    } catch (...) {
        // Ends the run: the reporting thread throws it once every worker has
        // stopped.
        std::lock_guard lock(mutex_);
        // No notify here: the notify_all after ++stopped_ below wakes the waiting workers and the
        // reporting thread.
        failure_ = std::current_exception();
        ended_ = true;
    }
    std::lock_guard lock(mutex_);
    ++stopped_;
    changed_.notify_all();
}

void Stream::reportInOrder(std::size_t threads, const std::function<void(Outcome)>& report,
                           const ProgressFn& progress) {
    std::unique_lock lock(mutex_);
    // Never below the count taken, for a source that does not know its size: knownTotal 0 with 12
    // taken gives 12.
    const auto total = [&] { return std::max(source_.knownTotal(), taken_); };
    for (;;) {
        // Only a filled front slot is reported, so number 7's outcome waits here until 5 and 6 are
        // in.
        while (!pending_.empty() && pending_.front()) {
            Outcome outcome = std::move(*pending_.front());
            pending_.pop_front();
            ++first_;
            changed_.notify_all();  // room in the window
            // Unlocked while report runs, so workers can finish and take meanwhile.
            lock.unlock();
            report(std::move(outcome));
            lock.lock();
        }
        // Every worker has returned. If one failed, its slot stays empty and the outcomes after it
        // are never reported; the failure is rethrown below instead.
        if (stopped_ == threads) {
            break;
        }
        const std::size_t done = first_, all = total();
        lock.unlock();
        progress(done, all);
        lock.lock();
        // The timeout calls progress at least about every 200 ms even while no outcome arrives.
        changed_.wait_for(lock, std::chrono::milliseconds(200), [&] {
            return (!pending_.empty() && pending_.front()) || stopped_ == threads;
        });
    }
    // Thrown only once every worker has stopped; runStream then still joins the threads.
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    const std::size_t all = total();
    lock.unlock();
    // A last call with done equal to total.
    progress(all, all);
}

}  // namespace

void runStream(WorkbookSource& source, const StreamSettings& settings,
               const std::atomic<bool>& cancel, const std::function<void(Outcome)>& report,
               const ProgressFn& progress) {
    Stream stream(source, settings, cancel);
    // A jobs value below 1 runs one worker.
    const std::size_t threads = static_cast<std::size_t>(std::max(settings.jobs, 1));
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&stream] { stream.work(); });
    }
    try {
        stream.reportInOrder(threads, report, progress);
    } catch (...) {
        // ended_ stops workers waiting in take(); a worker inside its work still finishes that
        // workbook before the join returns.
        stream.abandon();
        for (auto& worker : workers) {
            worker.join();
        }
        throw;
    }
    for (auto& worker : workers) {
        worker.join();
    }
}

// The window is the whole plan, so take() never waits for room. jobs 8 with 3 workbooks runs 3
// workers; an empty plan runs one, which finds the source empty and stops.
std::vector<Outcome> runBatch(const std::vector<PlannedWorkbook>& plan, int jobs,
                              const std::atomic<bool>& cancel, const ProgressFn& progress) {
    PlannedSource source(plan);
    std::vector<Outcome> outcomes;
    outcomes.reserve(plan.size());
    StreamSettings settings;
    // Never more workers than workbooks; the whole plan is in memory anyway.
    settings.jobs = static_cast<int>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(jobs, 1)), std::max<std::size_t>(plan.size(), 1)));
    settings.window = std::max<std::size_t>(plan.size(), 1);
    runStream(
        source, settings, cancel, [&](Outcome o) { outcomes.push_back(std::move(o)); }, progress);
    // In plan order, since report() receives outcomes in the source's order.
    return outcomes;
}

}  // namespace tess::cli
