// The program's look: centring, the skin and the button-face colours.
#pragma once

class QWidget;

namespace tess {

// Centres window on its screen.
void CenterForm(QWidget& window);
// Recolours a window and its frames, labels, check boxes and option buttons
// with the button-face colour.
void ApplyFormColours(QWidget& window);

}  // namespace tess
