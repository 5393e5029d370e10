// SPDX-License-Identifier: Apache-2.0
// Names for the temporary copies a run writes: "tavrin" and eight digits 1 to
// 9 in the temporary folder, with the source's extension so the copy keeps
// the look of its format.
#pragma once

#include <QString>

namespace tess {

// The extension of the file name at the end of path, case kept: the text
// after its last ".", or empty when the name has no ".". Dots in folder names
// never count.
QString fileExtension(const QString& path);

// A fresh candidate: folder + "/tavrin" + eight digits 1..9 [+ "." + extension].
// The digits come from a generator that folds the time of day into its state
// at every digit. Thread-safe.
QString drawTempWorkbookName(const QString& folder, const QString& extension);

// Creates path exclusively, empty and readable by the user only, refusing to
// follow or reuse anything already there. False when the name is taken;
// throws Failure for any other reason it cannot be created.
bool claimTempWorkbook(const QString& path);

// Draws and claims names in QDir::tempPath() until one is free.
QString createTempWorkbook(const QString& extension);

}  // namespace tess
