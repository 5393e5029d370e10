// SPDX-License-Identifier: Apache-2.0
#include "trim/OpenTrimSave.h"

#include <memory>

#include "trim/OpenWorkbook.h"
#include "trim/TrimWorksheets.h"

namespace tess {
namespace {

// Ending is best effort: the workbook's own outcome is what gets reported.
struct QuitOnExit {
    std::shared_ptr<automation::Application> app;
    ~QuitOnExit() {
        try {
            app->quit();
        } catch (...) {
        }
    }
};

// Watching must never change the outcome.
template <class F>
void observe(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

void openTrimSave(const std::string& input, const std::function<std::string()>& saveTarget,
                  TrimProgress& progress, const automation::SaveArgs& how) {
    const QuitOnExit instance{OpenWorkbook(input)};
    const auto book = lastWorkbook(*instance.app);
    observe([&] { progress.workbookOpened(); });
    TrimWorksheets(*book, progress);
    automation::SaveArgs args = how;
    args.fileName = saveTarget();
    book->saveAs(args);
    observe([&] { progress.workbookSaved(); });
}

}  // namespace tess
