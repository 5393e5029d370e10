// SPDX-License-Identifier: Apache-2.0
// The common error report: a warning box naming the failure, the handler and
// the number of the step that failed.
#pragma once

#include <QString>

namespace tess {

inline const QString kSupportEmail = QStringLiteral("support@tessaline.example.com");
inline const QString kWebSite = QStringLiteral("https://www.tessaline.example.com/");

// "in Corvexa11/7/2013.<window>.<handler> ": the fixed location text of a
// guarded handler, as users quote it in support mails.
QString handlerLocation(const QString& window, const QString& handler);

// The report's text, to the character.
QString errorReportText(const QString& description, const QString& location, int line);

// Shows the report through the dialog seam and returns once it is closed.
void ShowErrorReport(const QString& description, const QString& location, int line);

}  // namespace tess
