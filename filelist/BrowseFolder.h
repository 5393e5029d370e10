// SPDX-License-Identifier: Apache-2.0
// The folder-choice dialog every "pick a folder" button shares.
#pragma once

#include <QObject>
#include <QString>

namespace tess {

// Asks for a folder, modal over owner, with instruction shown above the
// folder tree. Returns the folder without a trailing "/" (the root stays
// "/"), or "" when the user cancels.
QString BrowseFolder(QObject* owner, const QString& instruction);

}  // namespace tess
