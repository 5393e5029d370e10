// Naming and copying the reduced workbooks into the output folder.
#pragma once

#include <QString>

namespace tess {

// "Budget.xlsx" -> "Budget-reduced.xlsx": the name up to its last ".", then
// "-reduced.", then the extension. A name without a dot gets "-reduced"
// appended, so it still gets a name of its own.
QString reducedName(const QString& fileName);

// folder + name with exactly one "/" between them.
QString joinFolder(const QString& folder, const QString& name);

// Copies source over target through a temporary file beside target and a
// rename, so target is either the old file or the whole copy, never half of
// one. Throws Failure naming shownSource (the source when empty), the target
// and the reason.
void copyReplacing(const QString& source, const QString& target,
                   const QString& shownSource = QString());

}  // namespace tess
