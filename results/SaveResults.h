// Naming and copying the reduced workbooks into the output folder.
#pragma once

#include <QString>

namespace tess {

// "Budget.xlsx" -> "Budget-reduced.xlsx": the name up to its last ".", then
// "-reduced.", then the extension.
QString reducedName(const QString& fileName);

}  // namespace tess
