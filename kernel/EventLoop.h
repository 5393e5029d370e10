// SPDX-License-Identifier: Apache-2.0
// Yielding to the event loop from long work on the user-interface thread.
#pragma once

namespace tess {

// Processes pending events once (DoEvents).
void yieldToEventLoop();

// Waits the given seconds on a monotonic clock while letting the event loop
// run; it sleeps in the event loop between events rather than spinning.
void Pause(double seconds);

// Installs the automation wait hook so Application.Wait keeps windows live.
void installAutomationWaitHook();

// How many yields are in progress on this thread: above 0, some handler is
// part-way through its work while events are handled.
int yieldDepth();

}  // namespace tess
