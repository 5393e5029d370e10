// SPDX-License-Identifier: Apache-2.0
// The program's start up to its main window: the spreadsheet application is
// registered before the window loads, since the load's start-up check looks
// for it by name and tells the user it is missing otherwise.
#pragma once

#include <functional>
#include <memory>

#include "app/ui/MainWindow.h"

namespace tess {

// Calls registerServers, then makes the main window, binds the file list and
// the reduction to it and loads it (not yet shown). beforeLoad, when given,
// settles what the load would otherwise leave to chance (a test's splash
// pause and web-site draw).
std::unique_ptr<MainWindow> startProgram(const std::function<void()>& registerServers,
                                         const std::function<void(MainWindow&)>& beforeLoad = {});

}  // namespace tess
