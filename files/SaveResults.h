// Naming and copying the reduced workbooks into the output folder.
#pragma once

#include <sys/types.h>

#include <QString>
#include <cstddef>
#include <functional>

namespace tess {

// "Budget.xlsx" -> "Budget-reduced.xlsx": the name up to its last ".", then
// "-reduced.", then the extension. A name without a dot gets "-reduced"
// appended, so it still gets a name of its own.
QString reducedName(const QString& fileName);

// Writes up to size bytes to fd as ::write does (returns the count written,
// or -1 with errno set). Tests pass one that fails part way through.
using WriteBytes = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Copies source (a reduced copy of the user's `workbook`) to target through
// a temporary file created exclusively beside target: every write, the fsync,
// the close and the rename are checked, so target is either what was there
// before or the whole copy, and nothing is left behind on failure. A link at
// target is replaced, never written through. The copy's permissions are no
// wider than the workbook's. Throws Failure naming the workbook, target and
// the system's reason.
void copyReplacing(const QString& source, const QString& target, const QString& workbook,
                   const WriteBytes& write = {});

}  // namespace tess
