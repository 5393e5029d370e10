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

void copyReplacing(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("Cannot copy %1: %2").arg(source, in.errorString()));
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            throw Failure(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        }
        if (out.write(chunk) != chunk.size()) {
            const QString reason = out.errorString();
            out.cancelWriting();
            throw Failure(QStringLiteral("Cannot write %1: %2").arg(target, reason));
        }
    }
    if (!out.commit()) {
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
}

}  // namespace tess
