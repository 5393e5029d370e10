#include "engine/Engine.h"

#include "automation/Registry.h"
#include "engine/OpenDocument.h"
#include "engine/core/Objects.h"

namespace engine {

void registerAsExcelApplication() {
    automation::registerServer(
        automation::kExcelProgId,
        automation::ServerClass{[] { return createApplication(&openDocument); },
                                runningApplication});
}

}  // namespace engine
