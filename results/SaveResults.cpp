#include "SaveResults.h"

namespace tess {

QString reducedName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        return fileName + QStringLiteral("-reduced");
    }
    return fileName.left(dot) + QStringLiteral("-reduced.") + fileName.mid(dot + 1);
}

}  // namespace tess
