#include "Appearance.h"

#include <QWidget>

namespace tess {

void CenterForm(QWidget& window) { (void)window; }

void ApplyFormColours(QWidget& window) { (void)window; }

}  // namespace tess
