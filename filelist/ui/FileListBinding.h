// SPDX-License-Identifier: Apache-2.0
// Connects the main window's list and its buttons to the file-list handlers.
#pragma once

namespace tess {
struct MainWindowControls;
class FileListHandlers;

// Creates the handlers (owned by the window) and wires them; returns them so
// callers and tests can reach them.
FileListHandlers* bindFileList(const MainWindowControls& controls);
}  // namespace tess
