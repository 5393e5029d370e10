// The program's look: centring, the skin and the button-face colours.
#pragma once

#include <QString>

class QColor;
class QWidget;

namespace tess {

// Centres window on its screen. A window larger than the screen gets a
// negative left or top.
void CenterForm(QWidget& window);

// The colour of button faces in the user's colour scheme.
QColor buttonFace();

// Recolours a window and its frames, labels, check boxes and option buttons
// with the button-face colour; lists, text boxes and buttons keep theirs.
void ApplyFormColours(QWidget& window);

// The skin file beside the program: a Qt style sheet.
QString skinPath();

// When the skin file is there (an ordinary file), gives mainWindow the
// button-face colour and the skin, and returns true. Otherwise, or when the
// file cannot be read, leaves the window as it is.
bool ApplySkin(QWidget& mainWindow);

}  // namespace tess
