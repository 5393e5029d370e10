// SPDX-License-Identifier: Apache-2.0
#include "app/ProgramStart.h"

#include "filelist/ui/FileListBinding.h"
#include "results/ui/ReductionBinding.h"

namespace tess {

std::unique_ptr<MainWindow> startProgram(const std::function<void()>& registerServers,
                                         const std::function<void(MainWindow&)>& beforeLoad) {
    registerServers();
    auto form1 = std::make_unique<MainWindow>();
    bindFileList(form1->controls());
    bindReduction(form1->controls());
    if (beforeLoad) {
        beforeLoad(*form1);
    }
    form1->load();
    return form1;
}

}  // namespace tess
