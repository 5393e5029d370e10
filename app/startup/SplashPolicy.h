// SPDX-License-Identifier: Apache-2.0
// What the start-up splash shows and where, without widgets: whether it is
// due, which picture, and the window's layout in twips.
#pragma once

#include <QString>

namespace tess {

// True unless the user asked to hide the splash: "ShowAgain" read as a number
// is 0. A missing or non-numeric value counts as 0, so the splash shows.
bool splashDue();

// Stores the check box's state on every click: "1" ticked, "0" not.
void recordShowAgain(bool ticked);

// The first ordinary file of the program's "Splash" folder, by name order
// (the listing order the file system gives is not stable across platforms),
// or "" when there is none.
QString firstSplashPicture();

struct TwipLine {
    double x1, y1, x2, y2;
};

// The splash window laid out around a picture, all in twips.
struct SplashLayout {
    double imageWidth, imageHeight;  // picture plus the band for the check box
    double windowWidth, windowHeight;
    double checkLeft, checkTop, checkWidth, checkHeight;
    TwipLine left, top, right, bottom;  // the frame, clipped by the window
};

SplashLayout splashLayout(double pictureWidthTwips, double pictureHeightTwips);

}  // namespace tess
