// SPDX-License-Identifier: Apache-2.0
#include "files/SaveResults.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "checkedsave/CheckedSave.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "kernel/NativeName.h"

namespace tess {
namespace {

// The phrase goes in parentheses into the Failure message, e.g. "(moving it into place)". A value
// not listed gives empty text.
QString stepText(checkedsave::Step step) {
    switch (step) {
        case checkedsave::Step::OpenSource:
            return QStringLiteral("opening the reduced copy");
        case checkedsave::Step::ReadSource:
            return QStringLiteral("reading the reduced copy");
        case checkedsave::Step::Create:
            return QStringLiteral("creating a file in the output folder");
        case checkedsave::Step::Permissions:
            return QStringLiteral("setting its permissions");
        case checkedsave::Step::Write:
            return QStringLiteral("writing");
        case checkedsave::Step::Flush:
            return QStringLiteral("flushing it to disk");
        case checkedsave::Step::Close:
            return QStringLiteral("closing it");
        case checkedsave::Step::Rename:
            return QStringLiteral("moving it into place");
        case checkedsave::Step::SyncFolder:
            return QStringLiteral("flushing the folder");
    }
    return {};
}

// Creating a file fails this way only for what is wrong with its folder.
bool folderRefuses(const checkedsave::SaveError& e) {
    // Only failures at Create count as the folder's. An error while writing, flushing or renaming
    // belongs to that one copy.
    if (e.step() != checkedsave::Step::Create) {
        return false;
    }
    switch (e.error()) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:
        case ENOTDIR:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The last dot is used: "a.b.xlsx" becomes "a.b-reduced.xlsx", "README" becomes "README-reduced",
// and ".profile" becomes "-reduced.profile".
QString reducedName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return fileName + QStringLiteral("-reduced");
    }
    return fileName.left(dot) + QStringLiteral("-reduced.") + fileName.mid(dot + 1);
}

void copyReplacing(const QString& source, const QString& target, const QString& workbook) {
    // The target is recorded before the copy starts. If the run is killed mid-copy, a later run's
    // cleanup can find the save's temporary file beside the target.
    recordSaveTarget(target);
    try {
        checkedsave::copyThrough(nativePath(source), nativePath(target), nativePath(workbook));
    } catch (const checkedsave::SaveError& e) {
        if (folderRefuses(e)) {
            // Throwing the OutputFolderFailure subclass lets a caller tell a folder that takes no
            // file apart from a single copy's failure.
            throw OutputFolderFailure(
                errors::Kind::WriteFailed,
                QStringLiteral("Cannot save the reduced workbooks in the output folder %1: %2")
                    .arg(QFileInfo(target).absolutePath(), QString::fromLocal8Bit(e.what())));
        }
        // Every other failure keeps the SaveError's kind and names the workbook, the target, the
        // step and the system's reason.
        throw Failure(e.kind(), QStringLiteral("Cannot save the reduced copy of %1 as %2 (%3): %4")
                                    .arg(workbook, target, stepText(e.step()),
                                         QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace tess
