// SPDX-License-Identifier: Apache-2.0
#include "reduce/MainFormProgress.h"

#include "kernel/EventLoop.h"

namespace tess {

void MainFormProgress::yield() {
    yieldToEventLoop();
}

}  // namespace tess
