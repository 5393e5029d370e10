// What trimming tells the world while it works. The windows show it on the
// main window's progress bars; the command line ignores it. Trimming calls it
// from whichever thread it runs on, so implementations must not reach into
// objects owned by another thread.
#pragma once

#include "automation/Automation.h"

namespace tess {

class TrimProgress {
  public:
    virtual ~TrimProgress() = default;
    // Before each worksheet and each deletion: a chance to keep windows live.
    virtual void yield() {}
    // The share of worksheets reached, in per cent.
    virtual void sheetsReached(double percent) { (void)percent; }
    // Long work goes on: show the busy pointer.
    virtual void busy() {}
    // The deletions of the current phase: how many are due, how many done.
    virtual void deletionsDue(automation::Index count) { (void)count; }
    virtual void deletionsDone(automation::Index count) { (void)count; }
};

}  // namespace tess
