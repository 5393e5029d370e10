#include "FileSize.h"

#include <QFile>

namespace tess {

std::int64_t ReadFileSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return file.size();
}

}  // namespace tess
