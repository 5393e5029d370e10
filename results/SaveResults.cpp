#include "results/SaveResults.h"

#include <QFile>
#include <QSaveFile>

#include "kernel/Failure.h"

namespace tess {

QString reducedName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return fileName + QStringLiteral("-reduced");
    }
    return fileName.left(dot) + QStringLiteral("-reduced.") + fileName.mid(dot + 1);
}

QString joinFolder(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void copyReplacing(const QString& source, const QString& target, const QString& shownSource) {
    // The user knows the workbook by its own name, not by the temporary copy
    // it was reduced into.
    const QString shown = shownSource.isEmpty() ? source : shownSource;
    auto failed = [&](const QString& reason) {
        return Failure(
            QStringLiteral("Cannot save the reduced %1 as %2: %3").arg(shown, target, reason));
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw failed(in.errorString());
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        throw failed(out.errorString());
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            throw failed(in.errorString());
        }
        if (out.write(chunk) != chunk.size()) {
            const QString reason = out.errorString();
            out.cancelWriting();
            throw failed(reason);
        }
    }
    // Writes are buffered, and a commit whose final flush fails (file too
    // large, disk full) still renames the cut-off copy into place: flush
    // first, so a failed copy leaves no target.
    if (!out.flush()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw failed(reason);
    }
    if (!out.commit()) {
        throw failed(out.errorString());
    }
}

}  // namespace tess
