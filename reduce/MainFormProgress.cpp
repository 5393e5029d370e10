#include "MainFormProgress.h"

#include "EventLoop.h"

namespace tess {

void MainFormProgress::yield() {
    yieldToEventLoop();
}

}  // namespace tess
