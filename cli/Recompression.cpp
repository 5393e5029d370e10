#include "cli/Recompression.h"

#include <fcntl.h>

#include <QFile>

#include "engine/core/DiskFile.h"
#include "engine/core/EngineError.h"
#include "files/TempWorkbook.h"
#include "kernel/Failure.h"

namespace tess::cli {
namespace {

bool isZipPackage(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

// The second temporary file goes too, whatever happens.
struct RemoveFile {
    QString path;
    ~RemoveFile() {
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
};

void recompressZip(const QString& saved, int threads) {
    RemoveFile packed{createTempWorkbook(fileExtension(saved))};
    const int fd =
        ::open(QFile::encodeName(packed.path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        throw engine::EngineError(engine::ErrorKind::WriteFailed,
                                  "cannot open a temporary file: " + engine::systemReason(errno));
    }
    engine::DiskFile out(fd);
    engine::opc::recompressPackage(saved.toStdString(), out, threads, &recompressProgress());
    out.finish();
    if (::rename(QFile::encodeName(packed.path).constData(),
                 QFile::encodeName(saved).constData()) != 0) {
        throw engine::EngineError(
            engine::ErrorKind::WriteFailed,
            "cannot replace a temporary file: " + engine::systemReason(errno));
    }
    packed.path.clear();
}

}  // namespace

engine::opc::RecompressProgress& recompressProgress() {
    static engine::opc::RecompressProgress progress;
    return progress;
}

void recompressSaved(const QString& saved, const QString& shownAs, int threads) {
    if (!isZipPackage(saved)) {
        return;
    }
    try {
        recompressZip(saved, threads);
    } catch (const std::exception& e) {
        throw Failure(
            QStringLiteral("Cannot recompress %1: %2").arg(shownAs, QString::fromUtf8(e.what())));
    }
}

}  // namespace tess::cli
