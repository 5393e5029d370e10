// SPDX-License-Identifier: Apache-2.0
#include "files/SaveResults.h"

#include "checkedsave/CheckedSave.h"
#include "files/TempWorkbookRegistry.h"
#include "kernel/Failure.h"
#include "kernel/NativeName.h"

namespace tess {
namespace {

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

}  // namespace

QString reducedName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return fileName + QStringLiteral("-reduced");
    }
    return fileName.left(dot) + QStringLiteral("-reduced.") + fileName.mid(dot + 1);
}

void copyReplacing(const QString& source, const QString& target, const QString& workbook) {
    recordSaveTarget(target);
    try {
        checkedsave::copyThrough(nativePath(source), nativePath(target), nativePath(workbook));
    } catch (const checkedsave::SaveError& e) {
        throw Failure(
            QStringLiteral("Cannot save the reduced copy of %1 as %2 (%3): %4")
                .arg(workbook, target, stepText(e.step()), QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace tess
