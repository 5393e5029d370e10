// SPDX-License-Identifier: Apache-2.0
// Yielding to the event loop from long work on the user-interface thread.
#pragma once

#include <functional>

namespace tess {

// Processes pending events once (DoEvents).
void yieldToEventLoop();

// Waits the given seconds on a monotonic clock while letting the event loop
// run; it sleeps in the event loop between events rather than spinning.
void Pause(double seconds);

// Runs `work` on a thread of its own while this thread keeps handling
// events (counted as a yield), and returns once it is done, throwing here
// what it threw. Without an application object it waits without events.
void runOffThread(const std::function<void()>& work);

// Installs the automation wait hook so Application.Wait keeps windows live.
void installAutomationWaitHook();

// How many yields are in progress on this thread: above 0, some handler is
// part-way through its work while events are handled.
int yieldDepth();

}  // namespace tess
