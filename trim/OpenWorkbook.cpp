// SPDX-License-Identifier: Apache-2.0
#include "trim/OpenWorkbook.h"

#include "automation/Registry.h"

namespace tess {

// ends_with is case-sensitive, so "T.XLT" and "t.xltx" open plainly.
bool opensForEditing(const std::string& path) {
    return path.ends_with("xlt");
}

std::shared_ptr<automation::Application> OpenWorkbook(const std::string& path) {
    auto app = automation::createObject(automation::kExcelProgId);
    try {
        if (opensForEditing(path)) {
            app->workbooks()->open(automation::OpenArgs{path, true});
        } else {
            app->workbooks()->open(path);
        }
    } catch (...) {
        try {
            app->quit();
        } catch (...) {
            // The open's failure is the one worth reporting.
        }
        throw;
    }
    return app;
}

std::shared_ptr<automation::Workbook> lastWorkbook(automation::Application& app) {
    const auto books = app.workbooks();
    // Collection indices start at 1, so item(count) is the newest workbook.
    return books->item(books->count());
}

}  // namespace tess
