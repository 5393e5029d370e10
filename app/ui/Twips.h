// Window geometry is designed in twips; 15 twips make one pixel at 96 dpi.
#pragma once

namespace tess {
constexpr int twips(int t) { return t / 15; }
}  // namespace tess
