// SPDX-License-Identifier: Apache-2.0
// The program's look: centring, the skin and the button-face colours.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QColor;
class QWidget;

namespace tess {

// Where a window's frame of this size stands centred on the screen: halves
// rounded once. A frame larger than the screen gets a negative left or top.
QPoint centredTopLeft(const QRect& screen, const QSize& frame);

// Centres window's frame on its screen, again once the frame is known when
// the window is not yet shown.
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
