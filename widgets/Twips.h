// SPDX-License-Identifier: Apache-2.0
// Window geometry is designed in twips; 15 twips make one pixel at 96 dpi.
#pragma once

namespace tess {

constexpr double kTwipsPerPixel = 15.0;

// Nearest whole pixel, halves away from zero: the designed values are mostly
// multiples of 15, and the few that are not (the splash's check box) should
// land closest.
constexpr int twips(double t) {
    const double pixels = t / kTwipsPerPixel;
    return static_cast<int>(pixels >= 0 ? pixels + 0.5 : pixels - 0.5);
}
constexpr double toTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

}  // namespace tess
