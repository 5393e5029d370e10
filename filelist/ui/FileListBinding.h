// Connects the main window's list and its buttons to the file-list handlers.
#pragma once

namespace tess {
struct MainWindowControls;
void bindFileList(const MainWindowControls& controls);
}  // namespace tess
