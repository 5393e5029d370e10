#include "cli/BatchRunner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tess::cli {

std::vector<Outcome> runBatch(const std::vector<PlannedWorkbook>& plan, int jobs,
                              const std::atomic<bool>& cancel,
                              const std::function<void(std::size_t, std::size_t)>& progress) {
    const std::size_t total = plan.size();
    std::vector<Outcome> outcomes(total);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;

    const auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= total) {
                return;
            }
            Outcome outcome;
            if (cancel.load()) {
                outcome.input = plan[i].input;
                outcome.output = plan[i].output;
                outcome.error = QStringLiteral("Cancelled before it began");
                outcome.kind = QStringLiteral("cancelled");
            } else {
                outcome = reduceWorkbook(plan[i]);
            }
            std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
            ++done;
            changed.notify_all();
        }
    };

    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)),
                                                      std::max<std::size_t>(total, 1));
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    {
        std::unique_lock lock(mutex);
        while (done < total) {
            const std::size_t seen = done;
            lock.unlock();
            progress(seen, total);
            lock.lock();
            changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return done != seen; });
        }
    }
    for (auto& worker : workers) {
        worker.join();
    }
    progress(total, total);
    return outcomes;
}

}  // namespace tess::cli
