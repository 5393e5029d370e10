#include "Engine.h"

#include "Objects.h"
#include "Registry.h"

namespace engine {

void registerAsExcelApplication() {
    automation::registerServer(automation::kExcelProgId,
                               automation::ServerClass{createApplication, runningApplication});
}

}  // namespace engine
