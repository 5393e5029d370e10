// SPDX-License-Identifier: Apache-2.0
// Work that must happen however the program ends (closing a window, a signal,
// an exception reaching main): removing temporary workbooks, for instance.
#pragma once

#include <functional>

namespace tess {

// Registers work to run once when the program ends. Returns an id for removal.
int onProgramEnd(std::function<void()> work);
void removeProgramEndHook(int id);
// Runs every registered hook once, newest first; later calls do nothing.
void runProgramEndHooks();

// Ends the program at once, from wherever it is called: runs the hooks, then
// either leaves the main event loop (when nothing is in progress) or, when a
// handler is yielding in the middle of its work, ends the process on the spot
// so none of that handler's remaining steps run. Settings are written through
// on every change, so nothing is lost by not unwinding.
void endProgram(int exitCode = 0);

// Runs the main event loop until the program ends, then the hooks; returns
// the exit code. endProgram leaves this loop gracefully when it is the only
// one running.
int runMainLoop();

// How endProgram ends the process in the middle of work; std::quick_exit by
// default. Tests replace it to observe the call; nullptr restores the default.
void setImmediateExit(std::function<void(int)> exitNow);

// Routes SIGINT, SIGTERM and SIGHUP to endProgram through the event loop, so
// the hooks run in ordinary code rather than inside a signal handler. Needs
// the application object.
void installTerminationSignals();

}  // namespace tess
