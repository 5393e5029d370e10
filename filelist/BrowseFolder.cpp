#include "filelist/BrowseFolder.h"

#include "kernel/Dialogs.h"

namespace tess {

QString BrowseFolder(QObject* owner, const QString& instruction) {
    QString folder = dialogs().browseFolder(owner, instruction);
    // Whatever the dialog hands back, callers append "/" + name themselves.
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

}  // namespace tess
