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

}  // namespace tess
