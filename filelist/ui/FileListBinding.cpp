#include "FileListBinding.h"

#include "MainWindowControls.h"

namespace tess {

void bindFileList(const MainWindowControls& controls) { (void)controls; }

}  // namespace tess
