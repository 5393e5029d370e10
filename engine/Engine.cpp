#include "Engine.h"

namespace engine {

void registerAsExcelApplication() {}

}  // namespace engine
