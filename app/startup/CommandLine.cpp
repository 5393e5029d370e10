// SPDX-License-Identifier: Apache-2.0
#include "app/startup/CommandLine.h"

#include "kernel/Failure.h"

namespace tess {
namespace {

bool isOption(const QString& argument) {
    return argument.startsWith(u'-') && argument != QStringLiteral("-");
}

QString absolutePath(const QString& path, const QString& currentFolder) {
    const QString joined = path.startsWith(u'/') ? path : currentFolder + u'/' + path;
    QStringList kept;
    for (const QString& segment : joined.split(u'/')) {
        if (!segment.isEmpty() && segment != QStringLiteral(".")) {
            kept << segment;
        }
    }
    // A trailing separator says "folder"; the drop keeps it too.
    const bool folder = path.endsWith(u'/') || path.endsWith(QStringLiteral("/."));
    return u'/' + kept.join(u'/') + (folder && !kept.isEmpty() ? QStringLiteral("/") : QString());
}

}  // namespace

EarlyAnswer earlyAnswer(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            return EarlyAnswer::Help;
        }
        if (argument == QStringLiteral("--version")) {
            return EarlyAnswer::Version;
        }
    }
    return EarlyAnswer::None;
}

QStringList startupPaths(const QStringList& arguments, const QString& currentFolder) {
    QStringList paths;
    bool onlyPaths = false;
    for (const QString& argument : arguments) {
        if (!onlyPaths && argument == QStringLiteral("--")) {
            onlyPaths = true;
        } else if (!onlyPaths && isOption(argument)) {
            throw Failure(errors::Kind::NotAllowed,
                          QStringLiteral("unknown option %1").arg(argument));
        } else if (!argument.isEmpty()) {
            paths << absolutePath(argument, currentFolder);
        }
    }
    return paths;
}

}  // namespace tess
