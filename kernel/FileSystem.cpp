// SPDX-License-Identifier: Apache-2.0
#include "kernel/FileSystem.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cstdlib>
#include <memory>

#include "kernel/NativeName.h"

namespace tess {
namespace {
// Holds the folder set by setProgramFolder; while it is empty, programFolder falls back to the
// folder Qt reports for the executable.
QString& programFolderOverride() {
    static QString folder;
    return folder;
}
}  // namespace

bool nameOrderLess(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names equal apart from case are ordered by UTF-16 code units, so "A.txt" (0x41) lists before
    // "a.txt" (0x61) and the order never depends on input order.
    return c != 0 ? c < 0 : a < b;
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // A name with a trailing separator is not how the program names folders,
    // and the platform it mirrors rejects it.
    if (path.size() > 1 && path.endsWith(u'/')) {
        return false;
    }
    QFileInfo info(path);
    // Asks for a valid modification time as well as existence, so an entry the file system cannot
    // date counts as missing.
    return info.exists() && info.lastModified().isValid();
}

bool isFolder(const QString& path) {
    struct stat st {};
    // stat follows links, and nativeName turns stray bytes back into the name's real bytes.
    return ::stat(nativeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString realPath(const QString& path) {
    // With a null buffer, realpath allocates the result, which std::free releases; a null return
    // gives the empty string.
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(nativeName(path).constData(), nullptr), &std::free);
    return real ? nameFromNative(real.get()) : QString();
}

QString withoutTrailingSlashes(const QString& path) {
    qsizetype end = path.size();
    // Stops at one character, so "///" becomes "/" rather than empty.
    while (end > 1 && path[end - 1] == u'/') {
        --end;
    }
    return path.left(end);
}

QString withTrailingSlash(const QString& folder) {
    // An empty folder gives "/", so joinPath("", "x") is "/x".
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString joinPath(const QString& folder, const QString& name) {
    return withTrailingSlash(folder) + name;
}

QString programFolder() {
    if (!programFolderOverride().isEmpty()) {
        return programFolderOverride();
    }
    return QCoreApplication::applicationDirPath();
}

QString besideProgram(const QString& relative) {
    return programFolder() + QDir::separator() + relative;
}

void setProgramFolder(const QString& folder) {
    programFolderOverride() = folder;
}

}  // namespace tess
