// Connects "Start Reducing" to the reduction run and its results window.
#pragma once

namespace tess {
struct MainWindowControls;
void bindReduction(const MainWindowControls& controls);
}  // namespace tess
