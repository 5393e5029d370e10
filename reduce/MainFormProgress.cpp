// SPDX-License-Identifier: Apache-2.0
#include "reduce/MainFormProgress.h"

#include "kernel/EventLoop.h"

namespace tess {

namespace {
// Handling events costs microseconds even when none are waiting, a deletion
// a fraction of one: a yield within this long of the last one that handled
// events returns at once. Whatever arrived meanwhile is handled at the next
// yield after it, well before anyone could notice the wait.
constexpr qint64 kEventsEveryNs = 2'000'000;
}  // namespace

void MainFormProgress::yield() {
    if (sinceEvents_.isValid() && sinceEvents_.nsecsElapsed() < kEventsEveryNs) {
        return;
    }
    yieldToEventLoop();
    sinceEvents_.start();
}

}  // namespace tess
